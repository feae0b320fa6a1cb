# The two commands that do everything on a fresh machine: `make run` and `make test`. Plain
# `make` builds the release engine and stops; `make EXE=<path>` also leaves a copy of it at that
# path (relative to this folder), which is what testing frameworks that build an engine from a
# source archive ask for. The release engine needs make and a C++ compiler alone: this Makefile
# builds it from the list in sources.txt. CMake, which reads the same list, builds the tests, the
# sanitizer, fuzz and port builds, the Debian package and the WebAssembly module.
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
# instrumented engine, runs it on the bench and a perft to record where the time goes, and
# builds the release engine from that profile; the profile is taken again whenever the
# instrumented engine changed. GCC's profile is taken in build/release[-<level>]-training,
# clang's in build/profile-clang (`make clang-profile`, which leaves it in
# build/profile-clang/kelvara.profdata; clang's profile is of the source, so that one serves
# every level and every clang build); clang needs llvm-profdata to read its profile, and without
# it, or with another compiler, the release build is the plain one. off builds the plain
# release engine. Either way the code does the same: the bench total is the same.
PGO ?= on
PREFIX ?= /usr/local
EXE ?=
RELEASE_DIR := build/release$(if $(filter native,$(ARCH)),,-$(ARCH))
TRAINING_DIR := $(RELEASE_DIR)-training
PROFILE_DIR := $(abspath $(TRAINING_DIR))/profile
# The CMake tree of the tests and benchmarks, with its own engine built alike but without the
# profile (the tests ask what the engine does, which the profile does not change).
TEST_DIR := $(RELEASE_DIR)-tests
# The perft of the training: castling, en passant and promotions on both sides, the second
# line of the perft data, at the depth that takes about as many nodes as the bench, so that
# the profile weighs the search and the move generator alike (at depth 5 the move generator's
# weight slows clang's bench by 8 %); as "DEPTH COUNT FEN".
TRAINING_PERFT := $(shell awk -v line=2 -v depth=4 -f scripts/perft-line.awk tests/data/perft.epd)

# The compiler: $(CXX) where it was given, else the faster one that is installed: clang with
# its profile, where clang++ and llvm-profdata are, runs the bench about 1.1x as fast as GCC
# with its own; else c++, as CMake's own choice. Testing frameworks name a compiler without
# "++" in it as CC (CC=gcc, CC=clang), which here means its C++ driver (g++, clang++).
LLVM_PROFDATA ?= llvm-profdata
Installed = $(shell command -v $1 2>/dev/null)
FASTEST_CXX := $(if $(and $(call Installed,clang++),$(call Installed,$(LLVM_PROFDATA))),clang++,c++)
CxxOf = $(if $(findstring ++,$1),$1,$(if $(filter cc,$1),c++,$(subst clang,clang++,$(subst gcc,g++,$1))))
COMPILER = $(if $(filter default,$(origin CXX)),$(if $(filter command line,$(origin CC)),$(call \
	CxxOf,$(CC)),$(FASTEST_CXX)),$(CXX))
# Which compiler that is: gcc, clang or another. clang defines __GNUC__ too, but also __clang__.
# Asked once, when first needed, which is after setup has installed a compiler.
COMPILER_KIND = $(eval COMPILER_KIND := $(CompilerKind))$(COMPILER_KIND)
CompilerKind = $(shell printf '__clang__ __GNUC__\n' | $(COMPILER) -E -P -x c++ - 2>/dev/null | \
	awk '$$1 != "__clang__" { k = "clang" } $$1 == "__clang__" && $$2 != "__GNUC__" { k = "gcc" } \
	END { print k ? k : "other" }')
# The profile that the release build reads: GCC's, or clang's where llvm-profdata is installed;
# none for another compiler or with PGO=off.
PROFILE = $(eval PROFILE := $(ProfileKind))$(PROFILE)
ProfileKind = $(if $(filter on,$(PGO)),$(if $(filter gcc,$(COMPILER_KIND)),gcc,$(if $(and $(filter \
	clang,$(COMPILER_KIND)),$(call Installed,$(LLVM_PROFDATA))),clang)))

# The release engine's flags, which CMakeLists.txt reads from flags.txt too: -O3 with link-time
# optimisation of the compiler's kind, C++20 without extensions, the warnings, -march for the
# level, no exceptions and no RTTI; CXXFLAGS adds to them (CI's -Werror). GCC's profile files
# are named after the objects' paths inside their folder, so that the release build finds
# those that the training build wrote.
FlagsOf = $(strip $(shell awk '$$1 == "$1" && ("$2" == "" || $$2 == "$2") { \
	for (i = "$2" == "" ? 2 : 3; i <= NF; ++i) printf "%s ", $$i }' flags.txt))
EngineFlags = -std=c++20 $(call FlagsOf,optimise) $(call FlagsOf,lto,$1) $(call \
	FlagsOf,warnings) $(if $(ARCH),-march=$(ARCH)) $(call FlagsOf,engine) -I$(CURDIR) $(CXXFLAGS)
ENGINE_FLAGS = $(call EngineFlags,$(COMPILER_KIND))
TRAINING_FLAGS = $(ENGINE_FLAGS) -fprofile-generate=$(PROFILE_DIR) \
	-fprofile-prefix-path=$(abspath $(TRAINING_DIR))
# With the profile GCC 12 inlines more of std::string into the text-building code and then
# warns of string overflows that cannot happen (a known false positive); the plain and the
# sanitizer builds keep the warning.
GCC_PROFILE_FLAGS = -fprofile-use=$(PROFILE_DIR) -fprofile-partial-training \
	-Wno-stringop-overflow -fprofile-prefix-path=$(abspath $(RELEASE_DIR))
RELEASE_FLAGS = $(ENGINE_FLAGS) $(if $(filter gcc,$(PROFILE)),$(GCC_PROFILE_FLAGS))$(if \
	$(filter clang,$(PROFILE)),-fprofile-instr-use=$(abspath $(CLANG_PROFILE)))
# clang's profile: its instrumented engine, built by clang++ unless the compiler is another
# clang, writes one raw file a process, which llvm-profdata merges.
CLANG_PROFILE_DIR := build/profile-clang
CLANG_PROFILE := $(CLANG_PROFILE_DIR)/kelvara.profdata
CLANG_CXX = $(if $(filter clang,$(COMPILER_KIND)),$(COMPILER),clang++)
CLANG_TRAINING_FLAGS = $(call EngineFlags,clang) \
	-fprofile-instr-generate=$(abspath $(CLANG_PROFILE_DIR))/raw/%p.profraw
# The platform whose sources of sources.txt are built; Windows links the C++ run-time in,
# since the system has none, and names programs .exe.
PLATFORM := $(if $(filter Windows_NT,$(OS)),windows,posix)
LINK_FLAGS := $(if $(filter windows,$(PLATFORM)),-static)
ENGINE := kelvara$(if $(filter windows,$(PLATFORM)),.exe)
ENGINE_SOURCES := $(shell awk '/^[A-Za-z]/ && (NF == 1 || $$2 == "$(PLATFORM)") { print $$1 }' \
	sources.txt) uci/main.cpp

.PHONY: release clang-profile run test release-tree sanitize bench fuzz fuzz-corpus ports dist \
	test-ports deb deb-package web serve test-web install clean FORCE

release:
	@CXX='$(COMPILER)' $(SETUP) engine
	@$(MAKE) --no-print-directory $(RELEASE_DIR)/$(ENGINE)
ifneq ($(EXE),)
	cp $(RELEASE_DIR)/$(ENGINE) $(EXE)
endif

run: release
	./$(RELEASE_DIR)/$(ENGINE)

# The builds of the engine, each in its folder: the objects, their header dependencies, and a
# record of the compiler and flags, which the objects depend on, rewritten only when they
# change, so that a change of flags (PGO=off) builds them again. Each compiler runs in the
# folder, on an object path that is the same in all: GCC tells the functions of a file's
# unnamed namespace apart in the profile by that path.
define engine_build
$(1)/obj/%.o: %.cpp $(1)/flags $(3)
	@mkdir -p $$(@D)
	cd $(1) && $$($(4)) $$($(2)) -MMD -MP -MT $$@ -MF $$(CURDIR)/$$(@:.o=.d) \
	    -c $$(CURDIR)/$$< -o $$(@:$(1)/%=%)

$(1)/$(ENGINE): $(ENGINE_SOURCES:%.cpp=$(1)/obj/%.o)
	$$($(4)) $$($(2)) $$^ -o $$@ $$(LINK_FLAGS)

$(1)/flags: FORCE
	@mkdir -p $$(@D)
	@echo '$$($(4)) $$($(2))' | cmp -s - $$@ || echo '$$($(4)) $$($(2))' >$$@

-include $(ENGINE_SOURCES:%.cpp=$(1)/obj/%.d)
endef
$(eval $(call engine_build,$(TRAINING_DIR),TRAINING_FLAGS,,COMPILER))
$(eval $(call engine_build,$(CLANG_PROFILE_DIR),CLANG_TRAINING_FLAGS,,CLANG_CXX))
PROFILE_FILE = $(if $(filter gcc,$(PROFILE)),$(PROFILE_DIR)/trained,$(if $(filter \
	clang,$(PROFILE)),$(CLANG_PROFILE)))
$(eval $(call engine_build,$(RELEASE_DIR),RELEASE_FLAGS,$$(PROFILE_FILE),COMPILER))

# The training run of the instrumented engine $1: the bench, and the perft, whose count it
# checks.
Train = $1 bench >/dev/null && set -- $(TRAINING_PERFT) && depth=$$1 count=$$2 && shift 2 && \
	echo "$1 perft $$depth \"$$*\"" && $1 perft "$$depth" "$$*" | grep -q "^Nodes searched: $$count\$$"

# GCC's training. A profile left from an older engine would not match the new one's code.
$(PROFILE_DIR)/trained: $(TRAINING_DIR)/$(ENGINE)
	rm -rf $(PROFILE_DIR)
	@$(call Train,$(TRAINING_DIR)/$(ENGINE))
	touch $@

# clang's training, and the merge of its raw files into the profile that clang reads.
clang-profile:
	@CXX='$(CLANG_CXX)' $(SETUP) clang-profile
	@$(MAKE) --no-print-directory $(CLANG_PROFILE)

$(CLANG_PROFILE): $(CLANG_PROFILE_DIR)/$(ENGINE)
	rm -rf $(CLANG_PROFILE_DIR)/raw
	@$(call Train,$(CLANG_PROFILE_DIR)/$(ENGINE))
	$(LLVM_PROFDATA) merge -o $@ $(CLANG_PROFILE_DIR)/raw/*.profraw

# The CMake tree with the tests and benchmarks, for the targets that run them.
release-tree:
	cmake --preset release -B $(TEST_DIR) -DKELVARA_ARCH=$(ARCH) >/dev/null
	cmake --build $(TEST_DIR)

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
	ctest --preset release --test-dir $(TEST_DIR)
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
	    awk -v target=$$target '/^#[0-9]+/ { runs = substr($$1, 2) } \
	        /^Done [0-9]+ runs/ { runs = $$2; done = 1 } \
	        END { print target ": " runs + 0 " inputs run" (done ? "" : ", stopped early") }' \
	        build/fuzz/$$target.log; \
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
	RELEASE_DIR=$(TEST_DIR) sh scripts/ports.sh test $(PORTS)

bench:
	@$(SETUP) bench
	@$(MAKE) --no-print-directory release release-tree SETUP=true
	./$(RELEASE_DIR)/$(ENGINE) bench
	./$(TEST_DIR)/kelvara_bench

# The Debian package, from the recipe in debian/ (the engine in /usr/games, built for the
# architecture's baseline processor level), and its source package (a native one: the recipe
# lives in the upstream tree). The packages and their build records are moved into build/deb,
# and lintian checks them with the source, failing on any error or warning. -Jauto builds and
# tests on every processor, or as DEB_BUILD_OPTIONS=parallel=N says.
# The version is read in a make of its own, once setup has installed dpkg-parsechangelog: make
# expands a rule's whole recipe before it runs the first line.
DEB_VERSION = $(shell dpkg-parsechangelog -S Version)
deb:
	@$(SETUP) deb
	@$(MAKE) --no-print-directory deb-package

deb-package:
	dpkg-buildpackage -us -uc -Jauto
	rm -rf build/deb
	mkdir -p build/deb
	mv ../kelvara_$(DEB_VERSION).* ../kelvara_$(DEB_VERSION)_* ../kelvara-dbgsym_$(DEB_VERSION)_* \
	    build/deb/
	$(MAKE) --no-print-directory -f debian/rules clean
	lintian --fail-on error,warning build/deb/kelvara_$(DEB_VERSION)_*.changes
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
# The Node.js that scripts/setup.sh installs in build/node where the system's is too old.
web serve test-web: export PATH := $(CURDIR)/build/node/bin:$(PATH)
# emscripten compiles and links the modules with LLVM 19 in place of its own LLVM 14, as the
# web preset's environment tells it; its C and C++ libraries stay those that Debian built with
# LLVM 14, whose code LLVM 19 reads and optimises with the engine's at the link. kelvara.js then
# runs the bench about 1.03x as fast as with LLVM 14, in Chromium and under Node;
# kelvara-asyncify.js about as fast. The modules are compiled from clang 19's own profile of
# the engine, in build/profile-clang-19: clang 19 reads clang 14's profile too, but its code
# from that one runs the bench a little slower. WEB_LLVM is the version that the preset names.
WEB_LLVM := $(shell sed -n 's/.*"EM_LLVM_ADD_VERSION": "\([0-9]*\)".*/\1/p' CMakePresets.json)
web:
	@$(SETUP) web
	@$(MAKE) --no-print-directory clang-profile SETUP=true CLANG_CXX=clang++-$(WEB_LLVM) \
	    LLVM_PROFDATA=llvm-profdata-$(WEB_LLVM) CLANG_PROFILE_DIR=build/profile-clang-$(WEB_LLVM)
	emcmake cmake --preset web >/dev/null
	cmake --build --preset web
	@$(MAKE) --no-print-directory web/node_modules/.package-lock.json
	node web/tools/build.mjs $(WEB_DIR)

# npm leaves its own copy of the lock file in the folder it installed.
web/node_modules/.package-lock.json: web/package-lock.json
	cd web && npm ci --no-audit --no-fund

serve: web
	PORT=$(PORT) node web/tools/serve.mjs $(WEB_DIR)

test-web:
	@$(SETUP) test-web
	@$(MAKE) --no-print-directory web SETUP=true
	node --test web/test/*.test.mjs

install: release
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man6
	install -m 755 $(RELEASE_DIR)/$(ENGINE) $(DESTDIR)$(PREFIX)/bin/$(ENGINE)
	install -m 644 doc/kelvara.6 $(DESTDIR)$(PREFIX)/share/man/man6/kelvara.6

clean:
	rm -rf build
