// The document of the single-document arrangement. The installer keeps no data in it.
#pragma once

class CDocument {
public:
    virtual ~CDocument() = default;
    // A new, empty document; false would stop its creation.
    virtual bool OnNewDocument() { return true; }
    // Opening a named document; false when it cannot be opened.
    virtual bool OnOpenDocument(const char* path);
};
