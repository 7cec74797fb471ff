#include "../app/application.h"

void Application::Render(float) {
  const FLOAT clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  Device->ClearRenderTargetView(RenderTargetView, clearColor);
  SwapChain->Present(0, 0);
}
