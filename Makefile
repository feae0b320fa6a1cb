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

.PHONY: run test release sanitize bench fuzz install clean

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

# Coverage-guided fuzzing with clang's libFuzzer: builds the fuzz targets and runs them side by
# side for FUZZ_SECONDS each. Inputs that reach new code collect in build/fuzz/work/<target>; an
# input that breaks a property is saved in build/fuzz/findings/ and, once fixed, belongs in
# fuzz/corpus/<target>, whose files `make test` replays.
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?= fen moves
FUZZ_FLAGS ?= -max_len=4096 -close_fd_mask=1
fuzz:
	@$(SETUP) fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz
	@mkdir -p build/fuzz/findings
	@pids=''; for target in $(FUZZ_TARGETS); do \
	    mkdir -p build/fuzz/work/$$target; \
	    echo "fuzz: $$target for $(FUZZ_SECONDS) s, log in build/fuzz/$$target.log"; \
	    ./build/fuzz/kelvara_fuzz_$$target -max_total_time=$(FUZZ_SECONDS) $(FUZZ_FLAGS) \
	        -artifact_prefix=build/fuzz/findings/$$target- build/fuzz/work/$$target \
	        fuzz/corpus/$$target >build/fuzz/$$target.log 2>&1 & pids="$$pids $$!"; \
	done; status=0; for pid in $$pids; do wait $$pid || status=1; done; \
	for target in $(FUZZ_TARGETS); do \
	    printf '%s: %s\n' $$target "$$(grep -a -E '^#[0-9]+' build/fuzz/$$target.log | tail -n 1)"; \
	done; exit $$status

bench:
	@$(SETUP) bench
	@$(MAKE) --no-print-directory release SETUP=true
	./$(RELEASE_DIR)/kelvara bench
	./$(RELEASE_DIR)/kelvara_bench

install: release
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

clean:
	rm -rf build
