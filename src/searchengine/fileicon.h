#pragma once

#include <QString>

// The MIME type of a file name after Apache's mime.types: the text after the name's last "." in lower
// case (a name with no dot, or ending in one, is looked up whole). Empty when the table has none.
QString mimeTypeForFileName(const QString& fileName);

// The Material icon of a result row: by the MIME type of the file name that ends fullPath, or the
// folder icon.
QString fileIconName(const QString& fullPath);
QString folderIconName();
