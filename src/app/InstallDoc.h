// The document of the wizard: it holds nothing, so the framework's document serves as it is.
#pragma once
#include "framework/Document.h"

using CInstallDoc = CDocument;
