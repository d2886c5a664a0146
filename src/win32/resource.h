// Resource identifiers of Calverin.exe (shared by Calverin.rc and the code).
#pragma once

#define IDI_CALVERIN 1
