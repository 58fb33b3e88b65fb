# The entry points of the project. They install missing Debian packages first.
#
#   make test        builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
#                    (clang, no optimisation) and runs every test suite
#   make ci-budget   the same, timed: prints the build's and the tests' CPU and wall
#                    time and fails when they would not fit CI's budget on 2 cores
#   make test-tsan   builds the Platform and Sound suites with ThreadSanitizer and runs them
#   make run         builds the renderer without sanitizers in build/run and runs it with a
#                    settings store, log folder and working folder of its own there: in a
#                    window when DISPLAY is set, else headless, taking shots
#   make settings    builds the screensaver entry program there and opens its settings
#                    dialog on the display, on the settings store of `make run`
#
# Variables: JOBS (parallel jobs, default: number of cores), BUILD_DIR.

JOBS ?= $(shell nproc)
BUILD_DIR ?= build
TEST_BUILD := $(BUILD_DIR)/test
TSAN_BUILD := $(BUILD_DIR)/tsan
RUN_BUILD := $(BUILD_DIR)/run

.PHONY: test test-tsan run settings setup configure-test build-tests run-tests ci-budget clean

setup:
	@bash tools/setup.sh

# Clang at -O0 builds the sanitizer build in a third of GCC's time at -O1; every
# check of both sanitizers stays on. Line tables are all the sanitizers' reports and
# the leak suppressions need; full debug information made every test program several
# times larger and its link slower.
TEST_DEBUG_INFO := -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only

configure-test: setup
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(TEST_DEBUG_INFO) \
	      -DCMAKE_CXX_FLAGS=-O0 -DCMAKE_C_FLAGS=-O0 -DGLIMM_SANITIZE=ON

build-tests:
	cmake --build $(TEST_BUILD) -j $(JOBS)

run-tests:
	ctest --test-dir $(TEST_BUILD) -j $(JOBS) --output-on-failure --no-tests=error

test: configure-test
	$(MAKE) --no-print-directory build-tests
	$(MAKE) --no-print-directory run-tests

# The worker threads of the sound code and the layer's threads, checked for data races.
# At -O0 too: the build is most of this step's time, and -O1 made it dearer than the
# slower instrumented runs save.
test-tsan: setup
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(TEST_DEBUG_INFO) \
	      -DCMAKE_CXX_FLAGS=-O0 -DCMAKE_C_FLAGS=-O0 -DGLIMM_TSAN=ON -DGLIMM_BUILD_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_Platform test_Sound
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tools/tsan.supp" \
	ctest --test-dir $(TSAN_BUILD) -j $(JOBS) -L '^(Platform|Sound)$$' --output-on-failure --no-tests=error

run: setup
	cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	      -DGLIMM_BUILD_TESTS=OFF -DGLIMM_BUILD_BENCH=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS) --target glimm_renderer glimm_scr
	@bash tools/run_renderer.sh $(RUN_BUILD) $(RUN_BUILD)/session

settings: setup
	cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	      -DGLIMM_BUILD_TESTS=OFF -DGLIMM_BUILD_BENCH=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS) --target glimm_scr
	@bash tools/run_settings.sh $(RUN_BUILD) $(RUN_BUILD)/session

ci-budget: configure-test
	@bash tools/ci_budget.sh "$(MAKE) --no-print-directory build-tests" \
	      "$(MAKE) --no-print-directory run-tests"

clean:
	rm -rf $(BUILD_DIR)
