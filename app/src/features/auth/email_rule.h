#pragma once

#include <QString>

// The one e-mail check of the app's forms (sign-in, password reset, team invitations): the text
// must contain "@", as typed. Returns the field's message, or an empty text when it passes.
QString emailFieldMessage(const QString &text);
