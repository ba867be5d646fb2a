#pragma once

#include <QString>

// A surrogate pair counts as one character in both.

// The first character of a text in upper case; empty for an empty text.
QString firstCharacterUpper(const QString &text);
// The text with its first character in upper case and the rest unchanged.
QString withFirstCharacterUpper(const QString &text);
