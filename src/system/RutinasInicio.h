// Rutinas: what start-up makes sure of before it reads or writes anything.
#pragma once
#include <string>

namespace calverin {

// True when the folder is named by a network path (UNC): "\\servidor\recurso\..."
// or "\\?\UNC\servidor\recurso\...". A drive letter, also one mapped to a
// network share ("Z:\..."), and the long form of a drive's path ("\\?\C:\...",
// "\\.\C:\...") are not.
bool EsCarpetaDeRed(const std::wstring& carpeta);
// A drive's path without the prefix of its long form: "C:\x" for "\\?\C:\x"
// and "\\.\C:\x"; any other path as it is.
std::wstring SinPrefijoLargo(const std::wstring& ruta);

// Makes sure that the program runs from a folder of a local disk. cmd cannot
// start a batch file from a network path ("UNC paths are not supported"; it
// runs in the Windows folder instead): the dump would be written elsewhere and
// its verification would fail. True: start-up goes on. False: a message box
// "Atención" has said to copy the program to a local folder and run it from
// there, and the program must end now, having written nothing.
bool AseguraCarpetaLocal();

// The checks of start-up, in order, before the window's load writes the
// settings file and the auto-start value: the program's folder, then the
// administrator rights (AseguraAdministrador). False: the program ends now.
bool PuedeIniciar();

}  // namespace calverin
