// Windows' error codes (winerror.h) that the layers above tell apart, as the
// ports give them: the registry's results and the files' GetLastError codes.
#pragma once

namespace calverin::platform {

constexpr long kERROR_SUCCESS = 0;
constexpr long kERROR_FILE_NOT_FOUND = 2;
constexpr long kERROR_PATH_NOT_FOUND = 3;
constexpr long kERROR_TOO_MANY_OPEN_FILES = 4;
constexpr long kERROR_ACCESS_DENIED = 5;
constexpr long kERROR_INVALID_HANDLE = 6;
constexpr long kERROR_INVALID_DRIVE = 15;
constexpr long kERROR_NOT_SAME_DEVICE = 17;
constexpr long kERROR_NO_MORE_FILES = 18;
constexpr long kERROR_NOT_READY = 21;
constexpr long kERROR_CRC = 23;
constexpr long kERROR_SHARING_VIOLATION = 32;
constexpr long kERROR_LOCK_VIOLATION = 33;
constexpr long kERROR_HANDLE_EOF = 38;
constexpr long kERROR_HANDLE_DISK_FULL = 39;
constexpr long kERROR_BAD_NETPATH = 53;
constexpr long kERROR_DEV_NOT_EXIST = 55;
constexpr long kERROR_BAD_NET_NAME = 67;
constexpr long kERROR_FILE_EXISTS = 80;
constexpr long kERROR_DISK_FULL = 112;
constexpr long kERROR_INVALID_NAME = 123;
constexpr long kERROR_BAD_PATHNAME = 161;
constexpr long kERROR_ALREADY_EXISTS = 183;
constexpr long kERROR_FILENAME_EXCED_RANGE = 206;
constexpr long kERROR_MORE_DATA = 234;
constexpr long kERROR_DIRECTORY = 267;

}  // namespace calverin::platform
