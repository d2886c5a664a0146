#include "win32/RelojWin32.h"

#include <windows.h>

namespace calverin::win32 {

// GetTickCount, not GetTickCount64: the program runs on Windows XP too, and
// differences of a few seconds survive the wrap.
std::uint32_t RelojWin32::GetTickCount() { return ::GetTickCount(); }

}  // namespace calverin::win32
