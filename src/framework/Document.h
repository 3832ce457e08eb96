// The document of the single-document arrangement. The installer keeps no data in it, and no
// document class of its own overrides anything: the members are plain calls.
#pragma once

class CDocument {
public:
    // A new, empty document; false would stop its creation.
    bool OnNewDocument() { return true; }
    // Opening a named document; false when it cannot be opened.
    bool OnOpenDocument(const char* path);
};
