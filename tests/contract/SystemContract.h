// The same cases run against every ql::System: natively against the in-memory fake and under
// Wine against the Win32 one, so the fake cannot quietly differ from the platform.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "WindowsValues.h"
#include "platform/System.h"

namespace ql {

// What a contract run needs beyond the System itself.
class ContractFixture {
public:
    virtual ~ContractFixture() = default;
    virtual System& Sys() = 0;
    // An existing empty folder for this test alone, without a trailing backslash. The fixture
    // removes it, and whatever the test left in it, afterwards.
    virtual std::string Root() = 0;
    // The path of folder through another drive letter (as subst makes), or "" when this run
    // has no such drive.
    virtual std::string AliasOf(const std::string& folder) = 0;
    // Whether the System reads ANSI names in code page acp: the fake switches to it, the
    // platform has the one of the run's locale.
    virtual bool UseCodePage(uint32_t acp) = 0;
    // Sets a value of any type with these exact bytes under HKEY_LOCAL_MACHINE, as another
    // program may (the System itself writes only REG_SZ and REG_DWORD).
    virtual bool SetRawValue(const std::string& subkey, const std::string& name, uint32_t type,
                             const std::string& bytes) = 0;
    // The code the last failing call left: what the calls that give back no Status (a registry
    // read, SameFile) are compared by. The installer reads none of them.
    virtual uint32_t LastError() = 0;
};

// Made once per test; each test program defines it for its own System.
std::unique_ptr<ContractFixture> MakeContractFixture(const std::string& testName);

}  // namespace ql
