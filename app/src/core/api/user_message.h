#pragma once

#include <QString>

#include <exception>

// The one text a screen shows for a failed call: the server's message for a refusal, a Russian
// sentence for a transport failure or an answer the JSON reader could not read (their English
// detail goes to the log), and any other error's own text.
QString userMessage(const std::exception &error);
