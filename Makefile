# Two commands matter: `make run` and `make test`. Both install what is missing first.
SHELL := /bin/bash
.DEFAULT_GOAL := build
CMAKE_DIR := build/cmake
WEB_DIR := build/interface
JOBS ?= 2

INTERFACE_SOURCES := $(shell find interface assets -type f -not -path '*/node_modules/*' -not -path '*/e2e/*' -not -name '*.test.ts' -not -name '*.test.tsx' 2>/dev/null) \
  package.json package-lock.json vite.config.ts tsconfig.json

.PHONY: run test build deps interface native lint unit-test native-test e2e-test package package-test bench clean format

deps: build/.deps-stamp
build/.deps-stamp: scripts/deps.sh package-lock.json package.json
	@mkdir -p build
	@scripts/deps.sh
	@touch $@

interface: $(WEB_DIR)/index.html
$(WEB_DIR)/index.html: build/.deps-stamp $(filter-out vite.config.ts tsconfig.json,$(INTERFACE_SOURCES)) $(wildcard vite.config.ts tsconfig.json)
	@echo "Building the interface"
	@npx vite build --logLevel error
	@touch $@

$(CMAKE_DIR)/build.ninja: build/.deps-stamp CMakeLists.txt
	@cmake -S . -B $(CMAKE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

native: $(CMAKE_DIR)/build.ninja interface
	@set -o pipefail; cmake --build $(CMAKE_DIR) -j $(JOBS) | { grep -v -E '^ninja: no work to do' || true; }
	@test -x build/bin/vorn -a -x build/bin/vorn-service || { echo "native build failed" >&2; exit 1; }

build: native

run: build
	@scripts/run.sh

native-test: build
	@cd $(CMAKE_DIR) && ctest --output-on-failure -j $(JOBS)

# The linter also holds the interface's layering (see interface/README.md); the type check
# covers the interface, its tests and the test support.
lint: build/.deps-stamp
	@npx eslint interface e2e-support
	@npx tsc -p tsconfig.json --noEmit

unit-test: build/.deps-stamp lint
	@npx vitest run --config vitest.config.ts

e2e-test: build
	@xvfb-run -a -s "-screen 0 1280x800x24" npx vitest run --config vitest.e2e.config.ts

# The Debian packages vorn and vorn-service in build/packages/, from the executables already built.
package: build
	@scripts/package.sh

# Builds the packages and checks them (lintian, layout, menu entry, unit, the packaged service and
# window); skipped where Debian's packaging tools are missing.
package-test: build
	@if command -v dpkg-deb >/dev/null 2>&1; then \
	  scripts/package.sh >/dev/null && \
	  xvfb-run -a -s "-screen 0 1280x800x24" npx vitest run --config packaging/vitest.config.ts; \
	else \
	  echo "package-test skipped: dpkg-deb is missing (the packages are built on Debian only)"; \
	fi

test: native-test unit-test e2e-test package-test

bench: build
	@scripts/bench.sh

format:
	@git ls-files '*.cpp' '*.hpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
