#pragma once
// An application object for programs that show no window: the command-line tool,
// the benchmarks and the fuzz targets. Qt typesets labels only with the platform's
// fonts, and reads some picture formats only through its plugins, and both need a
// QGuiApplication.

namespace derovar {

// Makes a QGuiApplication named `program` unless the process has one, on the
// offscreen platform unless QT_QPA_PLATFORM names another. It stays for the rest
// of the process.
void ensure_windowless_application(const char* program);

}  // namespace derovar
