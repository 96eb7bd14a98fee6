# Front door: each target installs what is missing, then builds what is stale.
BUILD_DIR ?= build
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build test run bench format clean package package-test

all: build

deps:
	scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR)

test: build
	scripts/test.sh $(BUILD_DIR)

run: build
	scripts/run.sh $(BUILD_DIR)

bench: build
	scripts/bench.sh $(BUILD_DIR)

format: deps
	git ls-files '*.cpp' '*.hpp' | xargs -r clang-format -i
	npx prettier --write --log-level warn ui e2e bench

# The Debian packages of the till and of hq, checked by lintian and the desktop validators, in
# build-package/; then installed, upgraded and purged on a clean Debian 12 root. Both run as root
# on a fresh machine.
package: deps
	scripts/package.sh

package-test: package
	scripts/package-test.sh

clean:
	rm -rf $(BUILD_DIR)
