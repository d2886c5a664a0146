// Threads from kernel32.
#pragma once
#include "platform/Tareas.h"

namespace calverin::win32 {

class TareasWin32 final : public platform::Tareas {
 public:
  bool Inicia(std::function<void()> trabajo) override;
};

}  // namespace calverin::win32
