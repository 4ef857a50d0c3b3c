# make deps | build | test | demo
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

export CCACHE_DIR ?= $(HOME)/.cache/pelquardo-ccache
export CCACHE_SLOPPINESS = pch_defines,time_macros,include_file_mtime,include_file_ctime
export QT_QPA_PLATFORM ?= offscreen

.PHONY: deps build test demo clean

deps:
	@bash tools/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

demo:
	@echo "make demo arrives with the login window."

clean:
	rm -rf $(BUILD_DIR)
