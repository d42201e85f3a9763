# SPDX-License-Identifier: MIT
# The two commands a user needs: `make run` and `make test`.
BUILD_DIR ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Checked builds, each in a folder of its own, with clang:
#   SANITIZE_DIR: the Qt-free libraries, programs and tests under AddressSanitizer and
#                 UndefinedBehaviorSanitizer, plus the fuzz targets (part of `make test`);
#   SANITIZE_ALL_DIR: the whole suite, desktop program included (`make check-sanitize`).
SANITIZE_DIR ?= build-sanitize
SANITIZE_ALL_DIR ?= build-sanitize-all
SANITIZE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
	-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
	-DVITRELLE_SANITIZE=ON -DVITRELLE_BUILD_BENCH=OFF
export ASAN_OPTIONS ?= detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS ?= suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0

# `make fuzz`: every fuzz target for FUZZ_SECONDS, at most FUZZ_PARALLEL at a time; corpora
# grow in FUZZ_DIR, findings land there too.
FUZZ_SECONDS ?= 600
FUZZ_PARALLEL ?= 2
FUZZ_DIR ?= $(SANITIZE_DIR)/fuzz-runs
FUZZ_TARGETS = archive export_file anchor fill_argument render picture markup

.PHONY: all deps configure build programs test run bench install install-bootstrap clean check-sanitize check-sanitize-core fuzz fuzz-seeds translations screenshots examples

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

# The tests may write only into the build folders: a file they leave in the source tree fails the run.
test: build
	@scripts/tree-guard snapshot $(BUILD_DIR)/tree-before-tests
	$(MAKE) --no-print-directory check-sanitize-core
	ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS)
	@scripts/tree-guard check $(BUILD_DIR)/tree-before-tests

$(SANITIZE_DIR)/CMakeCache.txt:
	cmake -S . -B $(SANITIZE_DIR) $(SANITIZE_FLAGS) -DVITRELLE_FUZZ=ON -DVITRELLE_BUILD_GUI=OFF

# The Qt-free tests under the sanitizers and each fuzz target for a few seconds on its seeds.
check-sanitize-core: deps $(SANITIZE_DIR)/CMakeCache.txt
	cmake --build $(SANITIZE_DIR) --parallel $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure --parallel $(JOBS)

$(SANITIZE_ALL_DIR)/CMakeCache.txt:
	cmake -S . -B $(SANITIZE_ALL_DIR) $(SANITIZE_FLAGS)

check-sanitize: deps $(SANITIZE_ALL_DIR)/CMakeCache.txt
	cmake --build $(SANITIZE_ALL_DIR) --parallel $(JOBS)
	ctest --test-dir $(SANITIZE_ALL_DIR) --output-on-failure --parallel $(JOBS)

fuzz: deps $(SANITIZE_DIR)/CMakeCache.txt
	cmake --build $(SANITIZE_DIR) --parallel $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzz $(SANITIZE_DIR) $(FUZZ_DIR) $(FUZZ_PARALLEL) $(FUZZ_TARGETS)

# Makes the seed corpora again from the program's own writers (review the change like code).
fuzz-seeds: deps $(SANITIZE_DIR)/CMakeCache.txt
	cmake --build $(SANITIZE_DIR) --target make_fuzz_seeds --parallel $(JOBS)
	$(SANITIZE_DIR)/tests/fuzz/make_fuzz_seeds tests/fuzz/corpus

# The programs alone: the tests and benchmarks are built by `make test` and `make bench`.
PROGRAMS = vitrelle vitrelle-render man

programs: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target $(PROGRAMS)

run: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target vitrelle
	$(BUILD_DIR)/app/vitrelle

# The benchmark programs' own reports, then one table of every performance goal with its measured
# ratio, idle and beside `nproc` busy processes (bench/compare; PAIRS=N, LOADED=0 to skip the latter).
bench: build
	$(BUILD_DIR)/bench/vitrelle-bench
	bench/threads $(BUILD_DIR)/bench/vitrelle-bench
	$(BUILD_DIR)/bench/vitrelle-png-bench
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/vitrelle-preview-bench
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/vitrelle-editor-bench
	bench/compare $(BUILD_DIR)/cli/vitrelle-render $(BUILD_DIR)/bench

install: programs
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# pakrun and pakrun-pack, which have nothing to do with the editor, only on request.
install-bootstrap: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target pakrun pakrun-pack man
	cmake --install $(BUILD_DIR) --prefix $(PREFIX) --component bootstrap

# The interface's English source after a change of the code's texts (then translate the new entries).
translations: configure
	cmake --build $(BUILD_DIR) --target update-translations

# The screenshots of docs/screenshots/: main window and editing dialog, in Japanese and in English.
screenshots: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target app_tests
	VITRELLE_SCREENSHOT_DIR=$(CURDIR)/docs/screenshots QT_QPA_PLATFORM=offscreen FONTCONFIG_FILE=$(BUILD_DIR)/tests/fonts.conf \
		$(BUILD_DIR)/tests/app/app_tests --gtest_filter='Languages/Screenshots.*'

# The example pictures of the README (docs/examples/), rendered by vitrelle-render.
examples: programs
	scripts/make-examples $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(SANITIZE_ALL_DIR)
