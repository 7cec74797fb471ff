// The fixture of the unit tests: a fresh fake platform for every test, and a few ways of reading
// its call log.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "fake_platform.h"
#include "tests/support/row_name.h"

namespace unit {

// Call names as the log spells them.
inline const std::string kCreate = fake::CreateDeviceAndSwapChainCall::kName;
inline const std::string kGetBuffer = fake::GetBufferCall::kName;
inline const std::string kCreateView = fake::CreateRenderTargetViewCall::kName;
inline const std::string kReleaseBackBuffer = "ID3D10Texture2D::Release";
inline const std::string kSetTargets = fake::OMSetRenderTargetsCall::kName;
inline const std::string kSetViewports = fake::RSSetViewportsCall::kName;
inline const std::string kMessageBox = fake::MessageBoxACall::kName;
inline const std::string kTicks = fake::GetTickCountCall::kName;
inline const std::string kPeek = fake::PeekMessageACall::kName;
inline const std::string kTranslate = fake::TranslateMessageCall::kName;
inline const std::string kDispatch = fake::DispatchMessageACall::kName;
inline const std::string kClear = fake::ClearRenderTargetViewCall::kName;
inline const std::string kPresent = fake::PresentCall::kName;

using Names = std::vector<std::string>;

// A structure's fields by name, so that a mismatch names the field.
using Fields = std::vector<std::pair<std::string, double>>;

inline Fields FieldsOf(const DXGI_SWAP_CHAIN_DESC& d) {
  return {{"BufferDesc.Width", d.BufferDesc.Width},
          {"BufferDesc.Height", d.BufferDesc.Height},
          {"BufferDesc.RefreshRate.Numerator", d.BufferDesc.RefreshRate.Numerator},
          {"BufferDesc.RefreshRate.Denominator", d.BufferDesc.RefreshRate.Denominator},
          {"BufferDesc.Format", d.BufferDesc.Format},
          {"BufferDesc.ScanlineOrdering", d.BufferDesc.ScanlineOrdering},
          {"BufferDesc.Scaling", d.BufferDesc.Scaling},
          {"SampleDesc.Count", d.SampleDesc.Count},
          {"SampleDesc.Quality", d.SampleDesc.Quality},
          {"BufferUsage", d.BufferUsage},
          {"BufferCount", d.BufferCount},
          {"OutputWindow", static_cast<double>(reinterpret_cast<std::uintptr_t>(d.OutputWindow))},
          {"Windowed", d.Windowed},
          {"SwapEffect", d.SwapEffect},
          {"Flags", d.Flags}};
}

inline Fields FieldsOf(const D3D10_VIEWPORT& v) {
  return {{"TopLeftX", v.TopLeftX}, {"TopLeftY", v.TopLeftY}, {"Width", v.Width},
          {"Height", v.Height},     {"MinDepth", v.MinDepth}, {"MaxDepth", v.MaxDepth}};
}

class FakePlatformTest : public ::testing::Test {
 protected:
  FakePlatformTest() { fake::Reset(); }

  static fake::Script& script() { return fake::GetScript(); }
  static const fake::Log& log() { return fake::GetLog(); }

  // The program as Windows' start-up runs it.
  static int RunWinMain(const char* commandLine = "", int showCommand = SW_SHOWDEFAULT) {
    std::string line = commandLine;
    return WinMain(fake::kInstance, NULL, line.data(), showCommand);
  }

  // An application through both start-up phases, with the log emptied afterwards.
  static Application StartedApplication() {
    Application application{};
    application.InitWindow(640, 480);
    EXPECT_EQ(application.Window, fake::kWindow);
    EXPECT_TRUE(application.InitDevice());
    fake::GetLog().calls.clear();
    return application;
  }

  // The names of the calls after the first one called `after`, up to (not including) the first
  // one called `until` after it, or to the end of the log.
  static Names NamesBetween(const std::string& after, const std::string& until) {
    const Names all = log().Names();
    auto begin = std::find(all.begin(), all.end(), after);
    if (begin != all.end()) ++begin;
    return Names(begin, std::find(begin, all.end(), until));
  }

  static long Count(const std::string& name) {
    const Names all = log().Names();
    return std::count(all.begin(), all.end(), name);
  }
};

}  // namespace unit
