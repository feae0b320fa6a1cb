# The two commands that do everything on a fresh machine: `make run` and `make test`. Plain
# `make` builds the release engine and stops; `make EXE=<path>` also leaves a copy of it at that
# path (relative to this folder), which is what testing frameworks that build an engine from a
# source archive ask for.
# Each target first has scripts/setup.sh check for the tools it needs, and install the missing
# ones on Debian or Ubuntu; where they were installed by hand, SETUP=true skips that check. The
# scripts run through their interpreter, so that a tree unpacked without executable bits (from a
# zip archive) builds alike.
SETUP ?= sh scripts/setup.sh
# The processor level of the release build, passed to the compiler as -march=: native (the
# default) tunes it for this machine, x86-64 makes a binary for any 64-bit x86 processor,
# x86-64-v2 one that uses the population-count instruction, x86-64-v3 one for current
# processors (AVX2, BMI2). Every level but native builds in a folder of its own,
# build/release-<level>.
ARCH ?= native
# Profile-guided optimisation of the release engine: on, the default, first builds an
# instrumented engine in build/release[-<level>]-training, runs it on the bench and a perft to
# record where the time goes, and builds the release engine from that profile; the profile is
# taken again whenever the instrumented engine changed. It needs GCC: with another compiler
# (CXX=clang++, say) the release build is the plain one. off builds the plain release engine.
# Either way the code does the same: the bench total is the same.
PGO ?= on
PREFIX ?= /usr/local
EXE ?=
RELEASE_DIR := build/release$(if $(filter native,$(ARCH)),,-$(ARCH))
TRAINING_DIR := $(RELEASE_DIR)-training
PROFILE_DIR := $(abspath $(TRAINING_DIR))/profile
# The perft of the training: castling, en passant and promotions on both sides.
TRAINING_FEN := r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1
# The compiler CMake takes: $(CXX) where it was given, else c++, as CMake's own choice.
COMPILER = $(if $(filter default,$(origin CXX)),c++,$(CXX))
# "on" where the profile is taken: PGO=on and a compiler that is GCC (clang defines __GNUC__
# too, but also __clang__). Read only once setup has installed a compiler.
USE_PGO = $(if $(filter on,$(PGO)),$(if $(shell printf '__clang__ __GNUC__\n' | \
	$(COMPILER) -E -P -x c++ - 2>/dev/null | grep -E '^__clang__ [0-9]+$$'),on,off),off)

.PHONY: release run test release-tree configure-release sanitize bench fuzz fuzz-corpus ports dist \
	test-ports deb web serve test-web install clean

release:
	@$(SETUP) build
	@$(MAKE) --no-print-directory configure-release SETUP=true
	cmake --build $(RELEASE_DIR) --target kelvara
ifneq ($(EXE),)
	cp $(RELEASE_DIR)/kelvara $(EXE)
endif

run: release
	./$(RELEASE_DIR)/kelvara

# The release tree with the tests and benchmarks too, for the targets that run them.
release-tree:
	@$(MAKE) --no-print-directory configure-release SETUP=true
	cmake --build $(RELEASE_DIR)

# Configures the release tree, after the training run where the profile is taken. Called by
# the targets above once setup has run, since USE_PGO asks the compiler.
configure-release:
ifeq ($(USE_PGO),off)
	cmake --preset release -B $(RELEASE_DIR) -DKELVARA_ARCH=$(ARCH) -DKELVARA_PGO= >/dev/null
else
	cmake --preset release -B $(TRAINING_DIR) -DKELVARA_ARCH=$(ARCH) -DKELVARA_PGO=generate \
		-DKELVARA_PGO_DIR=$(PROFILE_DIR) >/dev/null
	cmake --build $(TRAINING_DIR) --target kelvara
	@$(MAKE) --no-print-directory $(PROFILE_DIR)/trained
	cmake --preset release -B $(RELEASE_DIR) -DKELVARA_ARCH=$(ARCH) -DKELVARA_PGO=use \
		-DKELVARA_PGO_DIR=$(PROFILE_DIR) >/dev/null
endif

# The training run. A profile left from an older engine would not match the new one's code.
$(PROFILE_DIR)/trained: $(TRAINING_DIR)/kelvara
	rm -rf $(PROFILE_DIR)
	$(TRAINING_DIR)/kelvara bench >/dev/null
	$(TRAINING_DIR)/kelvara perft 5 "$(TRAINING_FEN)" | grep -q '^Nodes searched: 193690690$$'
	touch $@

sanitize:
	@$(SETUP) test
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize

# The test presets of CMakePresets.json hold the flags of both runs; a run that finds no test
# fails, so that a suite that was not built never passes. The release suite runs every test,
# the slow ones too; the sanitizer suite leaves out the tests named Slow, which would take too
# long under the instrumented build.
test:
	@$(SETUP) test
	@$(MAKE) --no-print-directory release-tree sanitize SETUP=true
	ctest --preset release --test-dir $(RELEASE_DIR)
	ctest --preset sanitize

# Coverage-guided fuzzing with clang's libFuzzer: builds the fuzz targets and runs them side by
# side for FUZZ_SECONDS each. Inputs that reach new code collect in build/fuzz/work/<target>; an
# input that breaks a property is saved in build/fuzz/findings/ and, once fixed, belongs in
# fuzz/corpus/<target>, whose files `make test` replays. An input that runs a minute counts as
# a finding too: no command may hang. `make fuzz-corpus` then adds to each committed corpus the
# fewest inputs of the run that reach code it does not (libFuzzer's -merge=1, by branches alone
# so that the corpus stays small), to be committed.
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?= fen moves uci
# Each target runs alone on its folder, so the fuzzer need not read it again every second for
# inputs that other processes added (-reload=0). The fuzzer weighs its inputs by the rarest
# features they reach and looks each feature of every run up among those it tracks: tracking
# 20 instead of 100 halves what that costs the uci target (12 % of its time to 6 %).
FUZZ_FLAGS ?= -max_len=4096 -close_fd_mask=1 -timeout=60 -reload=0 \
	-entropic_number_of_rarest_features=20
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
	done; echo "fuzz: make fuzz-corpus adds what the runs reached to fuzz/corpus/"; exit $$status

fuzz-corpus:
	@for target in $(FUZZ_TARGETS); do \
	    ./build/fuzz/kelvara_fuzz_$$target -merge=1 -use_counters=0 $(FUZZ_FLAGS) \
	        fuzz/corpus/$$target build/fuzz/work/$$target >build/fuzz/$$target-merge.log 2>&1 \
	        || exit 1; \
	    echo "fuzz-corpus: $$target: $$(ls fuzz/corpus/$$target | wc -l) inputs"; \
	done

# The release binaries for other machines (scripts/ports.sh lists them): Windows and Linux
# x86-64 for any and for current processors, Linux aarch64; each builds in build/port-<name>.
# `make dist` puts them in dist/ with a SHA256SUMS file; `make test-ports` tests each one under
# Wine, qemu-user or directly, against this machine's release build. PORTS picks some of them.
PORTS ?=
ports:
	@$(SETUP) dist
	sh scripts/ports.sh build $(PORTS)

dist:
	@$(SETUP) dist
	sh scripts/ports.sh dist

test-ports:
	@$(SETUP) ports
	@$(MAKE) --no-print-directory release-tree SETUP=true
	RELEASE_DIR=$(RELEASE_DIR) sh scripts/ports.sh test $(PORTS)

bench:
	@$(SETUP) bench
	@$(MAKE) --no-print-directory release-tree SETUP=true
	./$(RELEASE_DIR)/kelvara bench
	./$(RELEASE_DIR)/kelvara_bench

# The Debian package, from the recipe in debian/ (the engine in /usr/games, built for the
# architecture's baseline processor level): the packages and their build records are moved into
# build/deb, and lintian checks them.
DEB_VERSION = $(shell dpkg-parsechangelog -S Version)
deb:
	@$(SETUP) deb
	dpkg-buildpackage -us -uc -b
	rm -rf build/deb
	mkdir -p build/deb
	mv ../kelvara_$(DEB_VERSION)_* ../kelvara-dbgsym_$(DEB_VERSION)_* build/deb/
	$(MAKE) --no-print-directory -f debian/rules clean
	lintian --fail-on error build/deb/kelvara_$(DEB_VERSION)_*.changes
	@ls build/deb

# The WebAssembly build, with Debian's emscripten, and the page that plays and analyses with it,
# all in build/web: the engine module (kelvara.js with kelvara.wasm), which runs in a web worker
# or as a command under Node, the page, which esbuild bundles from web/ with the npm packages
# that web/package-lock.json pins, and the kelvara npm package of web/package with the module,
# packed as kelvara-<version>.tgz. `make serve` serves it on 127.0.0.1, at PORT;
# `make test-web` tests the module under Node and the page in headless Chromium.
WEB_DIR := build/web
PORT ?= 8080
# emscripten's tools load Debian's JavaScript packages (acorn) from /usr/share/nodejs, where
# a Node.js from outside Debian does not look.
web serve test-web: export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))
web:
	@$(SETUP) web
	emcmake cmake --preset web >/dev/null
	cmake --build build/web-engine --target kelvara
	@$(MAKE) --no-print-directory web/node_modules/.package-lock.json
	node web/build.mjs $(WEB_DIR)

# npm leaves its own copy of the lock file in the folder it installed.
web/node_modules/.package-lock.json: web/package-lock.json
	cd web && npm ci --no-audit --no-fund

serve: web
	PORT=$(PORT) node web/serve.mjs $(WEB_DIR)

test-web:
	@$(SETUP) test-web
	@$(MAKE) --no-print-directory web SETUP=true
	node --test web/test/*.test.mjs

install: release
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

clean:
	rm -rf build
