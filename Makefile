# The two commands that do everything on a fresh machine: `make run` and `make test`.
# Each target first has scripts/setup.sh check for the tools it needs, and install the missing
# ones on Debian or Ubuntu; where they were installed by hand, SETUP=true skips that check.
SETUP ?= scripts/setup.sh
# The processor level of the release build, passed to the compiler as -march=: native (the
# default) tunes it for this machine, x86-64 makes a binary for any 64-bit x86 processor. Every
# level but native builds in a folder of its own, build/release-<level>.
ARCH ?= native
PREFIX ?= /usr/local
RELEASE_DIR := build/release$(if $(filter native,$(ARCH)),,-$(ARCH))
# A run that finds no test fails: a suite that was not built must never pass.
CTEST_FLAGS := --output-on-failure --no-tests=error --parallel 8 --timeout 900

.PHONY: run test release sanitize bench install clean

run: release
	./$(RELEASE_DIR)/kelvara

release:
	@$(SETUP) build
	cmake --preset release -B $(RELEASE_DIR) -DKELVARA_ARCH=$(ARCH) >/dev/null
	cmake --build $(RELEASE_DIR)

sanitize:
	@$(SETUP) test
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize

# The release suite runs every test, the slow ones too; the sanitizer suite leaves out
# the tests named Slow, which would take too long under the instrumented build.
test:
	@$(SETUP) test
	@$(MAKE) --no-print-directory release sanitize SETUP=true
	ctest --test-dir $(RELEASE_DIR) $(CTEST_FLAGS)
	ctest --test-dir build/sanitize $(CTEST_FLAGS) --exclude-regex Slow

bench:
	@$(SETUP) bench
	@$(MAKE) --no-print-directory release SETUP=true
	./$(RELEASE_DIR)/kelvara bench
	./$(RELEASE_DIR)/kelvara_bench

install: release
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

clean:
	rm -rf build
