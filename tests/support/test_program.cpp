// The program's stand-in for winport's own tests: the same window class, title and 640x480
// client area, the same device set-up (hardware, then reference) and the same loop as app/ and
// render/, but the frames are cleared to the colour the test names on the command line
// ("test-program ff00ff"; none: black). So winport's behaviour tests keep testing winport when
// the program itself is changed, and a test can choose a colour that no fault could show by
// chance (an uncleared back buffer is black; Xvfb's root, where nothing is drawn, white).
//
// Exits 0 when closed, 1 after the error box when the device cannot be made (as the program
// does), 2 when the colour cannot be read.
#include <d3d10.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY || message == WM_CLOSE) PostQuitMessage(0);
  return DefWindowProcA(window, message, wParam, lParam);
}

// "rrggbb" in hex into the clear colour; false for anything else.
bool ReadColour(const char* text, FLOAT colour[4]) {
  if (text == nullptr || *text == '\0') return true;  // the program's own black
  char* end = nullptr;
  const unsigned long rgb = std::strtoul(text, &end, 16);
  if (std::strlen(text) != 6 || *end != '\0') return false;
  colour[0] = static_cast<FLOAT>((rgb >> 16) & 0xff) / 255.0f;
  colour[1] = static_cast<FLOAT>((rgb >> 8) & 0xff) / 255.0f;
  colour[2] = static_cast<FLOAT>(rgb & 0xff) / 255.0f;
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  FLOAT colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (!ReadColour(commandLine, colour)) {
    std::fprintf(stderr, "test program: the clear colour is rrggbb in hex, not \"%s\"\n",
                 commandLine);
    return 2;
  }

  HINSTANCE instance = GetModuleHandleA(NULL);
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(WNDCLASSEXA);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = TestWindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "BRELM";
  RegisterClassExA(&windowClass);
  HWND window = CreateWindowExA(WS_EX_LEFT, "BRELM", "Varnholt Direct3D 10 Tutorial",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 640,
                                480, NULL, NULL, instance, NULL);

  DXGI_SWAP_CHAIN_DESC desc = {};
  desc.BufferDesc.Width = 640;
  desc.BufferDesc.Height = 480;
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 1;
  desc.OutputWindow = window;
  desc.Windowed = TRUE;
  desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  IDXGISwapChain* swapChain = NULL;
  ID3D10Device* device = NULL;
  HRESULT result = D3D10CreateDeviceAndSwapChain(NULL, D3D10_DRIVER_TYPE_HARDWARE, NULL, 0,
                                                 D3D10_SDK_VERSION, &desc, &swapChain, &device);
  if (FAILED(result)) {
    result = D3D10CreateDeviceAndSwapChain(NULL, D3D10_DRIVER_TYPE_REFERENCE, NULL, 0,
                                           D3D10_SDK_VERSION, &desc, &swapChain, &device);
  }
  ID3D10Texture2D* backBuffer = NULL;
  if (SUCCEEDED(result))
    result = swapChain->GetBuffer(0, IID_ID3D10Texture2D, reinterpret_cast<void**>(&backBuffer));
  ID3D10RenderTargetView* view = NULL;
  if (SUCCEEDED(result)) result = device->CreateRenderTargetView(backBuffer, NULL, &view);
  if (FAILED(result)) {
    MessageBoxA(NULL, "Failed to create device and swap chain.", "Error", MB_OK);
    return 1;
  }
  backBuffer->Release();
  device->OMSetRenderTargets(1, &view, NULL);
  D3D10_VIEWPORT viewport = {0, 0, 640, 480, 0.0f, 1.0f};
  device->RSSetViewports(1, &viewport);

  // The program's loop: the tick count read every pass (its wrap is a case of the tests), the
  // queue drained, one frame cleared and presented without waiting. Unlike the program, it
  // releases what it made before it ends: LeakSanitizer then has nothing of its to pass over.
  for (;;) {
    GetTickCount();
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        view->Release();
        swapChain->Release();
        device->Release();
        return 0;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    device->ClearRenderTargetView(view, colour);
    swapChain->Present(0, 0);
  }
}
