// String ids of the demo language library quillet.dll.
#pragma once
#define IDS_QUILLET_GREETING 1
#define IDS_QUILLET_LANGUAGE 2
