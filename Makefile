# The two commands a user needs: `make run` and `make test`.
BUILD_DIR ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build test run bench install clean

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS)

run: build
	$(BUILD_DIR)/app/vitrelle

bench: build
	$(BUILD_DIR)/bench/vitrelle-bench
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/vitrelle-preview-bench
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/vitrelle-editor-bench
	bench/compare $(BUILD_DIR)/cli/vitrelle-render

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD_DIR)
