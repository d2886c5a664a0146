// The restore of the report and image folders: the files that the databases'
// folders keep beside the data ("reportes" and "imagenes" of every "datos?"
// database, and the .mdb and .rpt files of "zorbetareportes") are copied from
// the old server's data folder into the new server's, under the same names.
#pragma once
#include <string>

#include "migration/Progreso.h"

namespace calverin {

// Copies the folders of every "datos?" database, then the report files of
// "zorbetareportes", showing each file in the status text while it is copied
// (the status is in view for the whole restore). The old data folder is
// rutaBin (the old client tools' folder) with "\bin" replaced by "\data",
// in any capitals ("\BIN\" too, as Windows takes it for the same folder);
// the new one is the new server's "DataLocation" (a "\" added when it has
// none) followed by "data\". A file that fails to copy has the copy's message. A folder that
// cannot be read (the old data folder on a drive that is not there, no
// rights) has one error message naming it, and the step goes on with the
// other folders; a folder that is not there copies nothing and says nothing.
// False when the old data folder itself is not there (read without error,
// and missing): nothing was copied, and nothing was said.
bool RestauraCarpetas(const std::wstring& rutaBin, Progreso& progreso);

// The old server's data folder: rutaBin with every "\bin", in any capitals,
// made "\data".
std::wstring CarpetaDatosVieja(const std::wstring& rutaBin);

// Creates the destination folder (with every missing level), then copies the
// ordinary files of the source folder that match the pattern into it, in the
// listing's order, each under its own name, showing each in the status text
// as it is copied. Both folders end with "\". A file
// that is already its own destination (the two folders are one) is left as it
// is and not copied. False when the source folder could not be read (its
// listing failed); what it listed before the failure is copied.
bool CopiaCarpeta(const std::wstring& origen, const std::wstring& destino, const std::wstring& patron,
                  Progreso& progreso);

}  // namespace calverin
