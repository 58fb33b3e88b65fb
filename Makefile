# The two entry points of the project. Both install missing Debian packages first.
#
#   make test   builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
#               and runs every test suite
#
# Variables: JOBS (parallel jobs, default: number of cores), BUILD_DIR.

JOBS ?= $(shell nproc)
BUILD_DIR ?= build
TEST_BUILD := $(BUILD_DIR)/test

.PHONY: test setup configure-test clean

setup:
	@bash tools/setup.sh

configure-test: setup
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
	      -DCMAKE_C_FLAGS=-O1 -DGLIMM_SANITIZE=ON

test: configure-test
	cmake --build $(TEST_BUILD) -j $(JOBS)
	ctest --test-dir $(TEST_BUILD) -j $(JOBS) --output-on-failure --no-tests=error

clean:
	rm -rf $(BUILD_DIR)
