// The program's frame with one change: the clear colour is new every frame (a grey that steps
// through every level), so that every present carries a frame whose memory must be written anew,
// as a program that draws something does. Built with the program's other sources into
// bench-d3d10-changing; everything else is the program's.
#include "../app/application.h"

void Application::Render(float) {
  static unsigned frame = 0;
  const float level = static_cast<float>(++frame % 256) / 255.0f;
  const FLOAT clearColor[4] = {level, level, level, 1.0f};
  Device->ClearRenderTargetView(RenderTargetView, clearColor);
  SwapChain->Present(0, 0);
}
