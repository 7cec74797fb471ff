// D3D10CreateDeviceAndSwapChain: what it refuses and with which code, what it accepts, and the
// description and back buffer it makes.
#include <d3d10.h>
#include <dxgi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "d3d10_test_support.h"

namespace d3d10_test {
namespace {

// Follows "Wine 10.0: " or the like from AboutRunningWine, so the text opens with a verb. It
// serves the rows where Windows refuses and the named Wines answer S_OK: a destroyed window, no
// samples and quality level 5.
constexpr const char* kWineMakesWhatItCan =
    "does not check this and makes the swap chain; Windows refuses it (Wine's conformance tests), "
    "as winport does";
// For the null, software and unknown driver types: Windows tells them apart by code,
// DXGI_ERROR_UNSUPPORTED for the first and E_INVALIDARG for the other two, while the named Wines
// do not.
constexpr const char* kWineFailsMissingDrivers =
    "fails every driver type it does not have with E_FAIL";

// Direct3D 9's D3DERR_INVALIDCALL, which Wine's shared Direct3D core (wined3d) answers with and
// Wine 10's d3d10 hands back unchanged; not in the Direct3D 10 headers.
constexpr HRESULT kWined3dInvalidCall = static_cast<HRESULT>(0x8876086AL);

// Starts out as a call that is expected to succeed, so that a row of the table states only what it
// changes.
struct CreationArguments {
  // The program's own, where a window system with OpenGL can give it; the headless one has none.
  D3D10_DRIVER_TYPE driverType =
      OnHeadlessWindowSystem() ? D3D10_DRIVER_TYPE_REFERENCE : D3D10_DRIVER_TYPE_HARDWARE;
  UINT sdkVersion = D3D10_SDK_VERSION;
  // When one of these three flags is false, the test passes NULL in place of that pointer. The
  // local variable behind it still exists, but the call cannot write to it.
  bool passDesc = true;
  bool passSwapChain = true;
  bool passDevice = true;
  // Zeroed here and filled by ProgramDesc before a row's change runs. Left zeroed it would have no
  // window and no buffers, each of which the table lists as refused.
  DXGI_SWAP_CHAIN_DESC desc = {};
};

// One row of the table. Natively the test compares with `winport`; under Wine it compares with
// `windows`, unless `wine` names the running version.
struct CreationCase {
  // Also the source of the test's name, with everything but letters and digits dropped: "SDK
  // version 0" becomes "SDKversion0". Two rows must therefore differ in their letters or digits,
  // not just in spaces or punctuation.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture; what they need comes
  // through `arguments`, whose description is already filled in.
  void (*change)(CreationArguments& arguments);
  HRESULT windows;  // Windows' answer, as documented and as Wine's conformance tests record it
  HRESULT winport;
  // Null where the two answers agree. Expected reads it only natively, and only when they differ.
  const char* winportDiffers;  // why winport's answer is not Windows'
  // Empty when every Wine is held to Windows' answer.
  std::vector<WineDifference> wine;
};

// The first row changes nothing. It shows that the unaltered call succeeds, so a refusal in
// another row can be put down to that row's one change.
const std::vector<CreationCase> kCreationCases = {
    {"the program's own arguments", [](CreationArguments&) {}, S_OK, S_OK, nullptr, {}},
    {"SDK version 0",
     [](CreationArguments& a) { a.sdkVersion = 0; },
     E_INVALIDARG,
     E_INVALIDARG,
     nullptr,
     {}},
    {"an SDK version newer than the headers'",
     [](CreationArguments& a) { a.sdkVersion = D3D10_SDK_VERSION + 1; },
     E_INVALIDARG,
     E_INVALIDARG,
     nullptr,
     {}},
    {"no description",
     [](CreationArguments& a) { a.passDesc = false; },
     DXGI_ERROR_INVALID_CALL,
     DXGI_ERROR_INVALID_CALL,
     nullptr,
     {}},
    {"no swap chain pointer",
     [](CreationArguments& a) { a.passSwapChain = false; },
     S_OK,
     DXGI_ERROR_INVALID_CALL,
     "Windows makes the device alone; winport's devices exist for their "
     "swap chains",
     {{{8, 10}, DXGI_ERROR_INVALID_CALL, "refuses to make the device without its swap chain"}}},
    {"no device pointer",
     [](CreationArguments& a) { a.passDevice = false; },
     E_INVALIDARG,
     E_INVALIDARG,
     nullptr,
     {{{8, 10}, E_INVALIDARG, "writes through the NULL device pointer and crashes", true}}},
    {"no window",
     [](CreationArguments& a) { a.desc.OutputWindow = NULL; },
     DXGI_ERROR_INVALID_CALL,
     DXGI_ERROR_INVALID_CALL,
     nullptr,
     {}},
    {"a destroyed window",
     [](CreationArguments& a) {
       // Destroyed when the lambda returns, before the call under test. It is made without
       // WS_VISIBLE, which spares the slow destruction of a visible window under Wine.
       TestWindow gone(320, 240, WS_OVERLAPPEDWINDOW);
       // Only the handle value outlives the window. It is not NULL, so this row tests a check that
       // the window exists, where the row before tests a check for NULL.
       a.desc.OutputWindow = gone.get();
     },
     DXGI_ERROR_INVALID_CALL,
     DXGI_ERROR_INVALID_CALL,
     nullptr,
     {{{8, 10}, S_OK, kWineMakesWhatItCan}}},
    {"no buffers",
     [](CreationArguments& a) { a.desc.BufferCount = 0; },
     DXGI_ERROR_INVALID_CALL,
     DXGI_ERROR_INVALID_CALL,
     nullptr,
     {}},
    {"more than DXGI_MAX_SWAP_CHAIN_BUFFERS buffers",
     [](CreationArguments& a) { a.desc.BufferCount = DXGI_MAX_SWAP_CHAIN_BUFFERS + 1; },
     DXGI_ERROR_INVALID_CALL,
     DXGI_ERROR_INVALID_CALL,
     nullptr,
     {}},
    {"an unknown swap effect",
     [](CreationArguments& a) { a.desc.SwapEffect = static_cast<DXGI_SWAP_EFFECT>(7); },
     DXGI_ERROR_INVALID_CALL,
     DXGI_ERROR_INVALID_CALL,
     nullptr,
     {}},
    {"no samples",
     [](CreationArguments& a) { a.desc.SampleDesc.Count = 0; },
     DXGI_ERROR_INVALID_CALL,
     DXGI_ERROR_INVALID_CALL,
     nullptr,
     {{{8, 10}, S_OK, kWineMakesWhatItCan}}},
    {"64 samples",
     [](CreationArguments& a) { a.desc.SampleDesc.Count = 64; },
     E_INVALIDARG,
     E_INVALIDARG,
     nullptr,
     {{{10},
       kWined3dInvalidCall,
       "passes on the D3DERR_INVALIDCALL of its Direct3D core for a sample count it cannot make; "
       "Windows documents E_INVALIDARG"}}},
    {"quality level 5 of one sample",
     [](CreationArguments& a) { a.desc.SampleDesc.Quality = 5; },
     E_INVALIDARG,
     E_INVALIDARG,
     nullptr,
     {{{8, 10}, S_OK, kWineMakesWhatItCan}}},
    {"format UNKNOWN",
     [](CreationArguments& a) { a.desc.BufferDesc.Format = DXGI_FORMAT_UNKNOWN; },
     E_INVALIDARG,
     E_INVALIDARG,
     nullptr,
     {}},
    {"a block-compressed format",
     [](CreationArguments& a) { a.desc.BufferDesc.Format = DXGI_FORMAT_BC5_UNORM; },
     E_INVALIDARG,
     E_INVALIDARG,
     nullptr,
     {}},
    {"a 16-bit float format",
     [](CreationArguments& a) { a.desc.BufferDesc.Format = DXGI_FORMAT_R16G16B16A16_FLOAT; },
     S_OK,
     E_INVALIDARG,
     "valid on Windows; winport holds formats of 8-bit channels only",
     {}},
    {"the reference driver type",
     [](CreationArguments& a) { a.driverType = D3D10_DRIVER_TYPE_REFERENCE; },
     S_OK,
     S_OK,
     nullptr,
     {{{8, 10}, E_FAIL, "has no reference rasteriser"}}},
    {"the null driver type",
     [](CreationArguments& a) { a.driverType = D3D10_DRIVER_TYPE_NULL; },
     DXGI_ERROR_UNSUPPORTED,
     DXGI_ERROR_UNSUPPORTED,
     nullptr,
     {{{8, 10}, E_FAIL, kWineFailsMissingDrivers}}},
    {"the software driver type without a module",
     [](CreationArguments& a) { a.driverType = D3D10_DRIVER_TYPE_SOFTWARE; },
     E_INVALIDARG,
     E_INVALIDARG,
     nullptr,
     {{{8, 10}, E_FAIL, kWineFailsMissingDrivers}}},
    {"the WARP driver type",
     [](CreationArguments& a) { a.driverType = D3D10_DRIVER_TYPE_WARP; },
     S_OK,
     DXGI_ERROR_UNSUPPORTED,
     "winport has no WARP device",
     // Windows' answer, but not Windows' device.
     {{{8, 10}, S_OK, "makes its hardware device for WARP"}}},
    {"an unknown driver type",
     [](CreationArguments& a) { a.driverType = static_cast<D3D10_DRIVER_TYPE>(99); },
     E_INVALIDARG,
     E_INVALIDARG,
     nullptr,
     {{{8, 10}, E_FAIL, kWineFailsMissingDrivers}}},
};

// Holds no state: each row runs as a test of its own, with its own arguments, device and swap
// chain.
class CreationArgumentTest : public testing::TestWithParam<CreationCase> {};

// Each case changes one argument of the program's own call. On failure both out pointers are NULL
// (Wine, 8.0 at least, leaves the swap chain pointer as it was: only the device pointer is checked
// there).
TEST_P(CreationArgumentTest, GivesThePlatformsResult) {
  const CreationCase& row = GetParam();
  const WineDifference* wine = RunningWinesDifference(row.wine);
  // Must come before the call: a crash would end the process and take the remaining tests with it.
  if (wine != nullptr && wine->crashes) GTEST_SKIP() << AboutRunningWine(wine->why);
  std::string note;
  // For "no swap chain pointer" this gives DXGI_ERROR_INVALID_CALL natively and under Wine 8 or
  // 10, each with its own note. A Wine 9 is not listed, so it is held to Windows' S_OK and the
  // note stays empty.
  const HRESULT expected = Expected(row.windows, row.winport, row.winportDiffers, row.wine, &note);
  // Goes into the test report, so that a known difference stays visible even when the test passes.
  if (!note.empty()) RecordProperty("differs", note);

  CreationArguments arguments;
  // Has to precede the row's change, which would otherwise be overwritten. The explicit size keeps
  // these cases independent of the window's client area.
  arguments.desc = ProgramDesc(SharedWindow(), 64, 32);
  row.change(arguments);

  // Neither NULL nor a real object: finding NULL here afterwards proves that the call wrote it,
  // which a variable starting at NULL could not show.
  IDXGISwapChain* swapChain = reinterpret_cast<IDXGISwapChain*>(0x1234);
  ID3D10Device* device = reinterpret_cast<ID3D10Device*>(0x1234);
  // The first NULL leaves the choice of adapter to the platform. The second is the software
  // module, and its absence is what the software driver type row relies on.
  const HRESULT result = D3D10CreateDeviceAndSwapChain(
      NULL, arguments.driverType, NULL, 0, arguments.sdkVersion,
      arguments.passDesc ? &arguments.desc : NULL, arguments.passSwapChain ? &swapChain : NULL,
      arguments.passDevice ? &device : NULL);

  EXPECT_EQ(result, expected) << row.name << ": got " << HexResult(result) << ", expected "
                              << HexResult(expected)
                              << (note.empty() ? std::string() : " (" + note + ")");
  if (SUCCEEDED(result)) {
    ASSERT_NE(device, nullptr);
    // Without a swap chain pointer the variable still holds the marker value and must not be
    // released, even where the device alone is made.
    if (arguments.passSwapChain) {
      ASSERT_NE(swapChain, nullptr);
      // The swap chain goes first. The test held its only reference, so the count is 0, and the
      // device's count below then shows that the swap chain has let go of the device.
      EXPECT_EQ(swapChain->Release(), 0u);
    }
    EXPECT_EQ(device->Release(), 0u);
    return;
  }
  // A pointer that was not passed keeps its marker value, so there is nothing to check.
  if (arguments.passDevice) {
    EXPECT_EQ(device, nullptr) << row.name;
  }
  if (arguments.passSwapChain && !kUnderWine) {
    EXPECT_EQ(swapChain, nullptr) << row.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, CreationArgumentTest, testing::ValuesIn(kCreationCases),
                         [](const testing::TestParamInfo<CreationCase>& info) {
                           // GoogleTest wants parameter names without spaces or punctuation, and
                           // unique within the suite.
                           std::string name;
                           // The cast in the loop matters because std::isalnum is undefined for
                           // negative values, which a plain char can hold.
                           for (const char* c = info.param.name; *c != '\0'; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// The parameter is the driver type, so each test below runs once for every type that
// TestedDriverTypes gives.
class CreationTest : public testing::TestWithParam<D3D10_DRIVER_TYPE> {};

// The description comes back as given, with a width or height of 0 replaced by the client area's,
// and the back buffer is described to match.
TEST_P(CreationTest, DescribesTheSwapChainAndBackBufferAsMade) {
  struct SizeCase {
    UINT width;
    UINT height;
  };
  RECT client = {};
  // A client rectangle starts at (0, 0), so its right and bottom are the width and height used
  // below.
  GetClientRect(SharedWindow(), &client);
  for (const SizeCase& size :
       {SizeCase{64, 32}, SizeCase{0, 0}, SizeCase{0, 48}, SizeCase{80, 0}}) {
    SCOPED_TRACE(testing::Message() << "asked for " << size.width << "x" << size.height);
    // Each dimension is replaced on its own: {0, 48} expects the client area's width and a height
    // of 48, {80, 0} a width of 80 and the client area's height.
    const UINT width = size.width != 0 ? size.width : static_cast<UINT>(client.right);
    const UINT height = size.height != 0 ? size.height : static_cast<UINT>(client.bottom);

    DXGI_SWAP_CHAIN_DESC asked = ProgramDesc(SharedWindow(), size.width, size.height);
    // Not the format ProgramDesc sets, so the format checks below would notice a swap chain that
    // ignored the request.
    asked.BufferDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    // Made anew in each pass, so the device and swap chain of one size are released, and the
    // device's last release checked, before the next size is tried on the same window.
    Pipeline pipeline;
    pipeline.Create(GetParam(), asked);
    // An ASSERT inside Create returns only from Create. Without this line the test would go on to
    // use empty references.
    if (HasFatalFailure()) return;

    DXGI_SWAP_CHAIN_DESC desc = {};
    ASSERT_EQ(pipeline.swapChain->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.BufferDesc.Width, width);
    EXPECT_EQ(desc.BufferDesc.Height, height);
    EXPECT_EQ(desc.BufferDesc.Format, asked.BufferDesc.Format);
    EXPECT_EQ(desc.SampleDesc.Count, 1u);
    EXPECT_EQ(desc.SampleDesc.Quality, 0u);
    EXPECT_EQ(desc.BufferUsage, asked.BufferUsage);
    EXPECT_EQ(desc.BufferCount, asked.BufferCount);
    EXPECT_EQ(desc.OutputWindow, SharedWindow());
    EXPECT_EQ(desc.Windowed, TRUE);
    EXPECT_EQ(desc.SwapEffect, asked.SwapEffect);
    EXPECT_EQ(desc.Flags, 0u);
    EXPECT_EQ(pipeline.swapChain->GetDesc(NULL), E_INVALIDARG);

    D3D10_TEXTURE2D_DESC texture = {};
    pipeline.backBuffer->GetDesc(&texture);
    EXPECT_EQ(texture.Width, width);
    EXPECT_EQ(texture.Height, height);
    EXPECT_EQ(texture.MipLevels, 1u);
    EXPECT_EQ(texture.ArraySize, 1u);
    EXPECT_EQ(texture.Format, asked.BufferDesc.Format);
    EXPECT_EQ(texture.SampleDesc.Count, 1u);
    EXPECT_EQ(texture.Usage, D3D10_USAGE_DEFAULT);
    // Follows from the render target usage that ProgramDesc asks for; the next test varies that
    // usage.
    EXPECT_EQ(texture.BindFlags, static_cast<UINT>(D3D10_BIND_RENDER_TARGET));
    EXPECT_EQ(texture.CPUAccessFlags, 0u);
    EXPECT_EQ(texture.MiscFlags, 0u);
    // Starts at UNKNOWN so that a GetType that writes nothing fails the comparison.
    D3D10_RESOURCE_DIMENSION dimension = D3D10_RESOURCE_DIMENSION_UNKNOWN;
    pipeline.backBuffer->GetType(&dimension);
    EXPECT_EQ(dimension, D3D10_RESOURCE_DIMENSION_TEXTURE2D);
  }
}

// Every format of four 8-bit channels makes a swap chain; the buffer usage decides what the back
// buffer can be bound as (no usage at all is accepted too, on Windows as here).
TEST_P(CreationTest, AcceptsEightBitFormatsAndAnyUsage) {
  struct AcceptCase {
    DXGI_FORMAT format;
    DXGI_USAGE usage;
    UINT bindFlags;
  };
  // The first three rows vary the format under one usage; the last three vary the usage under one
  // format. Usage 0 expects no bind flags, and the two usages combined expect both flags.
  const AcceptCase cases[] = {
      {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_USAGE_RENDER_TARGET_OUTPUT, D3D10_BIND_RENDER_TARGET},
      {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, DXGI_USAGE_RENDER_TARGET_OUTPUT, D3D10_BIND_RENDER_TARGET},
      {DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_USAGE_RENDER_TARGET_OUTPUT, D3D10_BIND_RENDER_TARGET},
      {DXGI_FORMAT_R8G8B8A8_UNORM, 0, 0},
      {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_USAGE_SHADER_INPUT, D3D10_BIND_SHADER_RESOURCE},
      {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_USAGE_SHADER_INPUT | DXGI_USAGE_RENDER_TARGET_OUTPUT,
       D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET},
  };
  for (const AcceptCase& row : cases) {
    SCOPED_TRACE(testing::Message()
                 << "format " << row.format << ", usage 0x" << std::hex << row.usage);
    DXGI_SWAP_CHAIN_DESC desc = ProgramDesc(SharedWindow(), 64, 32);
    desc.BufferDesc.Format = row.format;
    desc.BufferUsage = row.usage;
    // Pipeline would not do here: its Create also makes a render target view, which a back buffer
    // without D3D10_BIND_RENDER_TARGET cannot have.
    Ref<IDXGISwapChain> swapChain;
    Ref<ID3D10Device> device;
    const HRESULT result = D3D10CreateDeviceAndSwapChain(
        NULL, GetParam(), NULL, 0, D3D10_SDK_VERSION, &desc, swapChain.Put(), device.Put());
    ASSERT_EQ(result, S_OK) << HexResult(result);
    Ref<ID3D10Texture2D> backBuffer;
    // GetBuffer hands out a reference of its own, which backBuffer releases at the end of the
    // pass.
    ASSERT_EQ(swapChain->GetBuffer(0, IID_ID3D10Texture2D, backBuffer.PutVoid()), S_OK);
    D3D10_TEXTURE2D_DESC texture = {};
    backBuffer->GetDesc(&texture);
    EXPECT_EQ(texture.Format, row.format);
    EXPECT_EQ(texture.BindFlags, row.bindFlags);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, CreationTest, testing::ValuesIn(TestedDriverTypes()),
                         DriverTypeName);

}  // namespace
}  // namespace d3d10_test
