// The document-application reading of the command line that start-up keeps: an argument that
// is not a flag names a document to open, and start-up fails when it cannot be opened.
#pragma once

namespace ql {

// The first argument after the program name that does not start with '-' or '/', or null.
const char* DocumentArgument(int argc, const char* const* argv);

}  // namespace ql
