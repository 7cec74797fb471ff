#include "application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Application application;
  if (!(application.InitWindow(640, 480) && application.InitDevice())) {
    // The reason has been shown already; a launcher or script must still learn that we failed.
    return 1;
  }
  application.Run();
  return 0;
}
