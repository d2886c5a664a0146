#include "win32/TareasWin32.h"

#include <windows.h>

#include <memory>
#include <new>

namespace calverin::win32 {

namespace {

DWORD WINAPI Corre(LPVOID p) {
  std::unique_ptr<std::function<void()>> trabajo(static_cast<std::function<void()>*>(p));
  try {
    (*trabajo)();
  } catch (...) {
    // The task keeps its own errors; nothing may leave the thread.
  }
  return 0;
}

}  // namespace

// The thread's handle is closed at once: nobody waits for it, and it ends
// with its task (or with the process).
bool TareasWin32::Inicia(std::function<void()> trabajo) {
  auto* copia = new (std::nothrow) std::function<void()>(std::move(trabajo));
  if (copia == nullptr) return false;
  HANDLE h = CreateThread(nullptr, 0, Corre, copia, 0, nullptr);
  if (h == nullptr) {
    delete copia;
    return false;
  }
  CloseHandle(h);
  return true;
}

}  // namespace calverin::win32
