// Work that may wait long (a question to a server that takes its time to
// answer, or never does) runs on a thread of its own, so that the window's
// thread never waits for it: the window keeps its events, and the step that
// asked goes on without the answer.
#pragma once
#include <functional>

namespace calverin::platform {

class Tareas {
 public:
  virtual ~Tareas() = default;
  // Starts trabajo on a new thread (CreateThread) and returns at once; the
  // thread is let go, nobody waits for its end. trabajo must catch what it
  // raises and share what it finds through state it owns with the caller
  // (a shared pointer), since the caller may be gone when it ends. False
  // when no thread could be started (trabajo never runs).
  virtual bool Inicia(std::function<void()> trabajo) = 0;
};

}  // namespace calverin::platform
