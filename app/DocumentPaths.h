#pragma once

#include <QString>

// The maker's documents that the menu opens, by command id: the path relative
// to the program's folder, as "\file\NDR-1簡介.pdf". Null for other ids.
const char* DocumentPath(int commandId);

// The documents folder: KORVANT_DOCS_DIR when set, else FindDocumentsFolder
// for the program's own folder.
QString DocumentsFolder();

// The documents folder for a program in `programFolder`, `overrideFolder`
// when that is not empty: the folder "file" beside the program when it is
// there (a build folder, a copied program); else the installed one,
// share/korvant-configurator/file in the program's prefix; with neither
// there, "file" beside the program.
QString FindDocumentsFolder(const QString& overrideFolder, const QString& programFolder);

// The full path of a document given as "\file\<name>".
QString FullDocumentPath(const QString& relativePath);
