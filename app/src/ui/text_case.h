#pragma once

#include <QString>

// The first character of a text in upper case, a surrogate pair counting as one character;
// empty for an empty text.
QString firstCharacterUpper(const QString &text);
