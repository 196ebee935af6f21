// The screensaver's preview as the desktop's settings page makes it: a
// window of the probe's own, and the saver drawing inside it.
//   preview_probe here        the saver runs in this process, in a window of
//                             this thread: it must fill the window with the
//                             picture, black borders at the fill rule, and
//                             end with 0 when the window goes.
//   preview_probe apart SCR   SCR /p HWND runs as a process of its own: it
//                             must put its window inside the probe's and
//                             end with 0 when the probe's window goes. (Under
//                             wine a window of another process gets no
//                             drawing surface inside this one, so what it
//                             draws is not looked at here.)
// Status 0 when every check held, else 1 with the reasons on standard error.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/run.h"
#include "platform/common/picture.h"
#include "platform/win32/win32_platform.h"
#include "services/numbers.h"

namespace {

using namespace vgademo;

// Wider than 4:3, so that the picture leaves a black border at each side.
constexpr int kWidth = 212, kHeight = 150;
constexpr DWORD kLookEveryMillis = 250;
constexpr DWORD kLookAfterMillis = 1500;
// A picture drawn shows more lit pixels than this.
constexpr int kLitEnough = 100;
// Long enough for a machine busy with other work (CI runs every stage on two
// cores): under such load the first picture once took more than 10 s.
constexpr DWORD kWaitMillis = 30'000;

int gFailures = 0;

void Check(bool held, const std::string& what) {
  if (held) return;
  std::fprintf(stderr, "preview_probe: %s\n", what.c_str());
  ++gFailures;
}

HWND MakeParent() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"preview probe";
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, L"preview probe", L"preview probe", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                         nullptr, windowClass.hInstance, nullptr);
}

HWND SaverInside(HWND parent) { return FindWindowExW(parent, nullptr, kWin32WindowClass, nullptr); }

// What the saver's window shows: how many pixels of its border and of its
// picture are not black.
struct Seen {
  int borderLit = 0, pictureLit = 0;
};

Seen LookAtPreview(HWND saver) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HDC memory = CreateCompatibleDC(nullptr);
  const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ before = SelectObject(memory, bitmap);
  const HDC shown = GetDC(saver);
  BitBlt(memory, 0, 0, kWidth, kHeight, shown, 0, 0, SRCCOPY);
  ReleaseDC(saver, shown);
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  const PictureRect place = FitPicture(kWidth, kHeight, PictureScale::Fill);
  Seen seen;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool lit = (pixels[y * kWidth + x] & 0xFFFFFF) != 0;
      const bool inside = x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
      (inside ? seen.pictureLit : seen.borderLit) += lit ? 1 : 0;
    }
  }
  SelectObject(memory, before);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return seen;
}

HWND gParent = nullptr;
DWORD gStarted = 0;

// Looks until the picture shows (on a busy machine the first frames may
// take a while), then checks it and closes the preview's window.
void CALLBACK LookThenClose(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND saver = SaverInside(gParent);
  Check(saver != nullptr, "no saver window inside the preview's");
  Seen seen;
  if (saver != nullptr) {
    seen = LookAtPreview(saver);
    if (seen.pictureLit <= kLitEnough && GetTickCount() - gStarted < kWaitMillis) return;
    RECT client{};
    GetClientRect(saver, &client);
    Check(client.right == kWidth && client.bottom == kHeight,
          "the saver's window is " + std::to_string(client.right) + "x" + std::to_string(client.bottom));
    Check(seen.borderLit == 0, std::to_string(seen.borderLit) + " pixels of the border are not black");
    Check(seen.pictureLit > kLitEnough,
          "the picture has only " + std::to_string(seen.pictureLit) + " pixels that are not black");
  }
  KillTimer(nullptr, timer);
  DestroyWindow(gParent);
}

int Here() {
  UseExtendedPrecision();
  gParent = MakeParent();
  std::string error;
  int status = 0;
  Win32Placement placement;
  placement.parent = gParent;
  const auto platform = Win32Platform::Open(WindowOptions{}, placement, error, status);
  Check(platform != nullptr, "the saver did not open: " + error);
  if (!platform) return 1;
  const auto line = ParseCommandLine({"--start", "3"}, error);
  const auto run = std::make_unique<Run>(*platform, *line, nullptr);
  gStarted = GetTickCount();
  SetTimer(nullptr, 0, kLookEveryMillis, LookThenClose);
  const RunOutcome outcome = run->Go();
  Check(outcome.status == 0, "the preview ended with status " + std::to_string(outcome.status));
  return gFailures == 0 ? 0 : 1;
}

// Takes this thread's messages in for `millis`, or until `done` holds: the
// saver's window, a child of the probe's, sends it messages as it comes and goes.
template <typename Done>
bool PumpUntil(DWORD millis, const Done& done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > millis) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  return true;
}

int Apart(const wchar_t* saver) {
  const HWND parent = MakeParent();
  std::wstring command = L"\"" + std::wstring(saver) + L"\" /p " +
                         std::to_wstring(static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(parent)));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    Check(false, "cannot start the saver");
    return 1;
  }
  const auto exited = [&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; };
  // The handshake: the saver's window appears inside the probe's, made by the saver's process.
  const bool inside = PumpUntil(kWaitMillis, [&] { return SaverInside(parent) != nullptr || exited(); });
  Check(inside && !exited(), "the saver's window did not appear inside the preview's");
  if (const HWND child = SaverInside(parent)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(child, &owner);
    Check(owner == process.dwProcessId, "the window inside is not the saver process's");
  }
  PumpUntil(kLookAfterMillis, [] { return false; });
  Check(!exited(), "the saver ended while its preview's window was there");
  DestroyWindow(parent);
  const bool ended = PumpUntil(kWaitMillis, exited);
  Check(ended, "the saver did not end when its preview's window went");
  if (!ended) TerminateProcess(process.hProcess, 1);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  Check(!ended || status == 0, "the saver ended with status " + std::to_string(status));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return gFailures == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"here" && argc == 2) return Here();
  if (mode == L"apart" && argc == 3) return Apart(argv[2]);
  std::fputs("usage: preview_probe here | apart SCR\n", stderr);
  return 2;
}
