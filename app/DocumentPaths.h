#pragma once

#include <QString>

// The maker's documents that the menu opens, by command id: the path relative
// to the program's folder, as "\file\NDR-1簡介.pdf". Null for other ids.
const char* DocumentPath(int commandId);

// The documents folder: KORVANT_DOCS_DIR when set, else "file" beside the program.
QString DocumentsFolder();

// The full path of a document given as "\file\<name>".
QString FullDocumentPath(const QString& relativePath);
