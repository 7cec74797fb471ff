/*
 * Gives the Direct3D 10 tests their windows, devices, expected answers and texel reads.
 * Environments registered before main frame the run: natively one checks for a display before the
 * first test, and another deletes the shared window after the last. Test windows share one class,
 * whose procedure logs sizes while messages are handled. Pipeline builds a device up to a bound
 * render target and checks on destruction that nothing still holds it. Helpers report failures
 * through GoogleTest and then return, so callers must check before using what they were to make.
 */
#include "d3d10_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace d3d10_test {

namespace {

constexpr const char* kWindowClass = "D3D10TestWindow";

// WM_SIZE packs the client width into the low word of lParam and the height into the high one:
// 0x00F00140 is 320 by 240. The handle is stored as well because the log is shared by all test
// windows.
LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE)
    SizeMessages().push_back({window, wParam, LOWORD(lParam), HIWORD(lParam)});
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterTestClass() {
  // Runs once however many windows are made, since registering the same class name again would
  // fail. The result is kept, so each later window reports a failed registration too.
  static const bool registered = [] {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = TestWindowProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExA(&windowClass) != 0;
  }();
  EXPECT_TRUE(registered) << "RegisterClassExA failed";
}

#if !defined(_WIN32)
// Natively these tests run on winport's headless window system (WINPORT_WINDOW_SYSTEM=headless),
// in-process without a display, or on SDL in an X server (the test script sets DISPLAY to an
// Xvfb); without one the SDL run would only test the absence of a display, so it fails at once
// and says why. The OpenGL device refuses software renderers unless told otherwise; there is no
// GPU where these tests usually run.
class NativeEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    // A fatal failure in an environment's SetUp makes GoogleTest skip the tests, so this one
    // message replaces a failure from each of them.
    if (!OnHeadlessWindowSystem() && (display == nullptr || *display == '\0')) {
      FAIL() << "DISPLAY is not set: winport's Direct3D 10 tests need an X server. Start one "
                "(e.g. Xvfb :12) and run them with DISPLAY=:12.";
    }
    // The final 0 keeps a value that is already set, so the caller's environment can override
    // this.
    setenv("WINPORT_ALLOW_SOFTWARE_RENDERER", "1", 0);
  }
};

// The variable exists only so that the call runs during static initialisation, before
// RUN_ALL_TESTS. GoogleTest owns the environment and deletes it.
const auto* const kNativeEnvironment = testing::AddGlobalTestEnvironment(new NativeEnvironment);
#endif

TestWindow* sharedWindow = nullptr;

class SharedWindowEnvironment : public testing::Environment {
 public:
  void TearDown() override {
    delete sharedWindow;
    // With repeated runs in one process, the next SharedWindow call then makes a new window
    // instead of using a deleted one.
    sharedWindow = nullptr;
  }
};

const auto* const kSharedWindowEnvironment =
    testing::AddGlobalTestEnvironment(new SharedWindowEnvironment);

}  // namespace

// The window stays owned here; callers must not destroy the handle. A run whose tests never ask
// for it makes no window.
HWND SharedWindow() {
  if (sharedWindow == nullptr) sharedWindow = new TestWindow(320, 240);
  return sharedWindow->get();
}

std::string HexResult(HRESULT result) {
  char text[16];
  // Going through 32 bits first prevents sign extension where long has 64: E_INVALIDARG prints as
  // 0x80070057, not 0xffffffff80070057, which would not fit in the buffer either.
  std::snprintf(text, sizeof text, "0x%08lx",
                static_cast<unsigned long>(static_cast<std::uint32_t>(result)));
  return text;
}

bool OnHeadlessWindowSystem() {
#if defined(_WIN32)
  return false;
#else
  const char* system = std::getenv("WINPORT_WINDOW_SYSTEM");
  return system != nullptr && std::strcmp(system, "headless") == 0;
#endif
}

// The first match wins. The result points into `differences`, so it is valid only as long as that
// vector is.
const WineDifference* RunningWinesDifference(const std::vector<WineDifference>& differences) {
  for (const WineDifference& difference : differences) {
    if (UnderWineOf(difference.versions)) return &difference;
  }
  return nullptr;
}

bool UnderWineOf(const std::vector<int>& versions) {
  // Returns before the static below is initialised, so natively Wine is never asked for its
  // version.
  if (!kUnderWine) return false;
  static const int running = WineMajorVersion();
  for (const int version : versions) {
    if (version == running) return true;
  }
  return false;
}

std::string AboutRunningWine(const char* why) {
  static const std::string version = WineVersion();
  return "Wine " + version + ": " + why;
}

// For "64 samples" in the creation table: natively E_INVALIDARG, under Wine 10 the listed
// 0x8876086A with a note, and under Wine 8, which that row does not list, Windows' E_INVALIDARG.
HRESULT Expected(HRESULT windows, HRESULT winport, const char* winportDiffers,
                 const std::vector<WineDifference>& wine, std::string* note) {
  // Cleared first, so a string used for an earlier case cannot carry its note over.
  note->clear();
  if (!kUnderWine) {
    if (winport != windows && winportDiffers != nullptr)
      *note = std::string("winport: ") + winportDiffers;
    return winport;
  }
  const WineDifference* difference = RunningWinesDifference(wine);
  if (difference == nullptr) return windows;
  *note = AboutRunningWine(difference->why);
  return difference->answer;
}

std::vector<D3D10_DRIVER_TYPE> TestedDriverTypes() {
  if (kUnderWine) return {D3D10_DRIVER_TYPE_HARDWARE};
  // The OpenGL device needs a window system with OpenGL; the headless one has none.
  if (OnHeadlessWindowSystem()) return {D3D10_DRIVER_TYPE_REFERENCE};
  return {D3D10_DRIVER_TYPE_REFERENCE, D3D10_DRIVER_TYPE_HARDWARE};
}

// Names everything but HARDWARE "Reference". A further type in TestedDriverTypes needs a name of
// its own here, since names within a suite must be unique.
std::string DriverTypeName(const testing::TestParamInfo<D3D10_DRIVER_TYPE>& info) {
  return info.param == D3D10_DRIVER_TYPE_HARDWARE ? "Hardware" : "Reference";
}

ULONG CountOf(IUnknown* object) {
  // Release returns the count after it has undone this AddRef, which is the count before the call:
  // 1 goes to 2 and back to 1. The object must be alive.
  object->AddRef();
  return object->Release();
}

std::vector<SizeMessage>& SizeMessages() {
  // Constructed on first use, so it is ready whenever a window procedure first needs it.
  static std::vector<SizeMessage> messages;
  return messages;
}

void PumpMessages() {
  MSG message;
  // The NULL window takes messages for any window of this thread. PM_REMOVE is what lets the loop
  // end.
  while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

TestWindow::TestWindow(int width, int height, DWORD style, const char* title) {
  RegisterTestClass();
  // Width and height are those of the whole window, so with a frame and title bar the client area
  // is smaller.
  window_ = CreateWindowExA(0, kWindowClass, title, style, 40, 40, width, height, NULL, NULL,
                            GetModuleHandleA(NULL), NULL);
  EXPECT_NE(window_, nullptr) << "CreateWindowExA failed";
  PumpMessages();
}

TestWindow::~TestWindow() {
  Destroy();
}

void TestWindow::Destroy() {
  // IsWindow makes a second call harmless, as when a test destroys the window itself and the
  // destructor follows. window_ is kept, so get() still returns the old handle afterwards.
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  PumpMessages();
}

TestWindow::Size TestWindow::ClientSize() const {
  RECT client = {};
  GetClientRect(window_, &client);
  return Size{client.right - client.left, client.bottom - client.top};
}

DXGI_SWAP_CHAIN_DESC ProgramDesc(HWND window, UINT width, UINT height) {
  // Fields not set below stay zero, among them the refresh rate, the sample quality and the flags.
  DXGI_SWAP_CHAIN_DESC desc = {};
  desc.BufferDesc.Width = width;
  desc.BufferDesc.Height = height;
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 1;
  desc.OutputWindow = window;
  desc.Windowed = TRUE;
  desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  return desc;
}

Pipeline::~Pipeline() {
  // Reset by hand because members are destroyed only after this body has run, too late for the
  // count taken below.
  view.Reset();
  backBuffer.Reset();
  swapChain.Reset();
  // As Wine's tests end theirs: the last release of the device frees it, so nothing the test made
  // (a view, a texture, the swap chain) still holds it.
  if (device) {
    // Detach empties the member, so its own destructor does not release the device a second time.
    const ULONG left = device.Detach()->Release();
    EXPECT_EQ(left, 0u) << "the device's last release left references";
  }
}

void Pipeline::Create(D3D10_DRIVER_TYPE driverType, const DXGI_SWAP_CHAIN_DESC& desc) {
  // The call takes a pointer to a non-const description. Working on a copy keeps the caller's as
  // asked, which the creation test compares against.
  DXGI_SWAP_CHAIN_DESC copy = desc;
  const HRESULT created = D3D10CreateDeviceAndSwapChain(
      NULL, driverType, NULL, 0, D3D10_SDK_VERSION, &copy, swapChain.Put(), device.Put());
  ASSERT_EQ(created, S_OK) << HexResult(created);
  const HRESULT got = swapChain->GetBuffer(0, IID_ID3D10Texture2D, backBuffer.PutVoid());
  ASSERT_EQ(got, S_OK) << HexResult(got);
  const HRESULT made = device->CreateRenderTargetView(backBuffer.get(), NULL, view.Put());
  ASSERT_EQ(made, S_OK) << HexResult(made);
  ID3D10RenderTargetView* views[] = {view.get()};
  device->OMSetRenderTargets(1, views, NULL);
}

std::vector<std::uint32_t> ReadTexels(ID3D10Device* device, ID3D10Texture2D* texture) {
  D3D10_TEXTURE2D_DESC desc;
  texture->GetDesc(&desc);
  // A staging texture can be read by the CPU but not bound, so the bind flags must be 0. Size and
  // format stay as they are because CopyResource needs them to match.
  desc.Usage = D3D10_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
  desc.MiscFlags = 0;
  Ref<ID3D10Texture2D> staging;
  const HRESULT created = device->CreateTexture2D(&desc, NULL, staging.Put());
  EXPECT_EQ(created, S_OK) << "CreateTexture2D (staging): " << HexResult(created);
  if (FAILED(created)) return {};
  device->CopyResource(staging.get(), texture);

  D3D10_MAPPED_TEXTURE2D mapped = {};
  const HRESULT mappedResult = staging->Map(0, D3D10_MAP_READ, 0, &mapped);
  EXPECT_EQ(mappedResult, S_OK) << "Map: " << HexResult(mappedResult);
  if (FAILED(mappedResult)) return {};
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(desc.Width) * desc.Height);
  // Rows are copied one by one because RowPitch may exceed Width * 4. With a width of 100 and a
  // pitch of 512, row 2 starts at byte 1024 in the mapping but at texel 200 in the result.
  for (UINT row = 0; row < desc.Height; ++row) {
    std::memcpy(texels.data() + static_cast<std::size_t>(row) * desc.Width,
                static_cast<const unsigned char*>(mapped.pData) +
                    static_cast<std::size_t>(row) * mapped.RowPitch,
                desc.Width * 4);
  }
  staging->Unmap(0);
  return texels;
}

std::uint32_t Texel(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  const std::uint8_t bytes[4] = {b0, b1, b2, b3};
  std::uint32_t texel;
  // Copying the bytes keeps their memory order on any machine, matching what ReadTexels copies. On
  // a little-endian one, bytes 1, 2, 3, 4 give 0x04030201.
  std::memcpy(&texel, bytes, 4);
  return texel;
}

// `first` is left untouched when every texel matches. `width` turns an index into a position: with
// 64, index 130 is texel (2, 2).
std::size_t CountUnlike(const std::vector<std::uint32_t>& texels, std::uint32_t expected,
                        UINT width, std::string* first) {
  std::size_t unlike = 0;
  for (std::size_t i = 0; i < texels.size(); ++i) {
    if (texels[i] == expected) continue;
    if (unlike++ == 0) {
      unsigned char bytes[4];
      std::memcpy(bytes, &texels[i], 4);
      char text[96];
      std::snprintf(text, sizeof text, "texel (%u, %u) holds bytes %02x %02x %02x %02x",
                    static_cast<unsigned>(i % width), static_cast<unsigned>(i / width), bytes[0],
                    bytes[1], bytes[2], bytes[3]);
      *first = text;
    }
  }
  return unlike;
}

}  // namespace d3d10_test
