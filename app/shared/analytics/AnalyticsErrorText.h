#pragma once

#include <QString>

// What an error event may say of an error. Messages made from exceptions
// often name files ("Failed to enumerate directory /home/ada/Downloads", a
// library's path), and a path under home names the person. The event keeps
// the message's words, its kind of failure, and every path in it becomes
// "<path>": a word holding a "/" (absolute, relative, or in a URL) and the
// home folder itself, even where its name holds spaces.
namespace analyticserrortext {

QString withoutPaths(QString message, const QString& homeFolder);

} // namespace analyticserrortext
