// The document of the wizard: it holds nothing.
#pragma once
#include "framework/Document.h"

class CInstallDoc : public CDocument {};
