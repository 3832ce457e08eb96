# Entry point for newcomers: `make demo` runs the product's main job, `make test` runs every test.
# Both install what they need first (scripts/deps.sh, quiet when all is present).
BUILD   ?= build
JOBS    ?= $(shell nproc)
NATIVE  := $(BUILD)/native
WIN     := $(BUILD)/win
WINTEST := $(BUILD)/wintest
OUT     := $(BUILD)/out
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all deps native win wintest cabtool package demo release test fuzz bench bench-wall coverage clean

all: native win

deps:
	@bash scripts/deps.sh

NATIVE_CONFIGURE = cmake -S . -B $(NATIVE) $(CMAKE_GEN) -DQL_KIND=native -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null

native: deps
	@$(NATIVE_CONFIGURE)
	@cmake --build $(NATIVE) -j $(JOBS)

win: deps
	@cmake -S . -B $(WIN) $(CMAKE_GEN) -DQL_KIND=win -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686-win32.cmake -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
	@cmake --build $(WIN) -j $(JOBS)

wintest: deps
	@cmake -S . -B $(WINTEST) $(CMAKE_GEN) -DQL_KIND=wintest -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686-posix.cmake >/dev/null
	@cmake --build $(WINTEST) -j $(JOBS)

# The package builder alone, which is all of the native build that a package needs.
cabtool: deps
	@$(NATIVE_CONFIGURE)
	@cmake --build $(NATIVE) -j $(JOBS) --target cabtool

# Install.exe, the package builder and the demo package Install.cab side by side in $(OUT).
package: cabtool win
	@bash scripts/make-demo-package.sh $(NATIVE) $(WIN) $(OUT)

demo: package
	@bash scripts/demo.sh $(OUT)

# What one hands out, in $(BUILD)/release: Install.exe signed, Install.cab verified with --strict,
# the two in quillet-<version>.zip with its winget manifest (RELEASE_URL=, WINGET_ID=;
# docs/deploying.md), SHA256SUMS and RELEASE.txt. Signs with SIGN_PKCS12= (SIGN_PASS=) or SIGN_CERT= SIGN_KEY=, else
# with a throwaway certificate made under $(BUILD)/sign, for tests only (scripts/sign.sh).
release: native win
	@bash scripts/release.sh $(BUILD)

# The Wine groups need only Install.exe, the driver and the package: scripts/test.sh builds them
# (make win package) while Wine's template prefix is made, starts the groups, and builds the rest
# (make wintest native) beside them.
test: deps
	@bash scripts/test.sh $(BUILD)

fuzz: native
	@bash scripts/fuzz.sh $(NATIVE) $(FUZZ_SECONDS)

# Which lines and branches of src/ and tools/ the tests reach, the Windows code included: every
# suite again against builds instrumented for gcov (in $(BUILD)/cov), one table per file on the
# terminal and the HTML report in $(BUILD)/coverage/index.html (scripts/coverage.sh). Not part of
# make test: it builds three kinds again and runs every Wine suite.
coverage: deps
	@JOBS=$(JOBS) bash scripts/coverage.sh $(BUILD)

bench: native win package
	@bash bench/run.sh $(BUILD)

# The largest package that installs under Wine, with and without the large-address flag, by
# bisection over generated packages of up to 4 GiB (about 10 minutes and 5 GB of free disk;
# outside make test).
bench-wall: native win package
	@bash bench/wall.sh $(BUILD)

clean:
	rm -rf $(BUILD)
