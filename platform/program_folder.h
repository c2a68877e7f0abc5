// Where the running program's files are: the folder its executable is in,
// whatever folder it was started from.
#pragma once

#include <string>

namespace platform {

// The folder holding the running program's executable, in UTF-8, ending
// with the separator ('/', or '\' on Windows), so that a file beside it is
// ProgramFolder() + "sheet.png". In a page, the folder its FILES land in
// (the file system's current folder when the program starts). Where the
// system does not say, the current folder at start-up; "" when even that
// is unknown. Found once and kept. Not a value a replay hands back: a
// recording played on another machine finds that machine's files.
const std::string& ProgramFolder();

}  // namespace platform
