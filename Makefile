# make deps | build | test | demo | package
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

export CCACHE_DIR ?= $(HOME)/.cache/pelquardo-ccache
export CCACHE_SLOPPINESS = pch_defines,time_macros,include_file_mtime,include_file_ctime
export QT_QPA_PLATFORM ?= offscreen

.PHONY: deps build test demo package clean

deps:
	@bash tools/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Builds the client, the stand-in service and the launcher only, then runs the launcher (see
# tools/demo/DemoLauncher.cpp). With a display the client opens on it; without one it runs
# offscreen and leaves screenshots in $(BUILD_DIR)/demo/.
demo: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS) --target Pelquardo standin-service pelquardo-demo
	env -u QT_QPA_PLATFORM $(BUILD_DIR)/pelquardo-demo

# A Release build without the sanitizers in build-release/, packed with the installer (see
# tools/package.sh).
package: deps
	bash tools/package.sh build-release

clean:
	rm -rf $(BUILD_DIR)
