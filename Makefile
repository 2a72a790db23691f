# The two everyday commands; CMake does the work.
BUILD ?= build
RELEASE ?= build-release
ASAN ?= build-asan
FUZZ ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build clean sanitize fuzz console-test package format format-check tidy

# Warnings are errors in make test (and so in CI); make build alone leaves them warnings.
WERROR ?= OFF

# The packages each target needs (setup/packages). Where one is missing, make stops before it
# starts, with one line naming what is missing and what installs it (setup/install-packages
# check). The tests' configure step needs GoogleTest.
BUILDING = cmake make g++
TESTING = $(BUILDING) libgtest-dev libgmock-dev
NEEDS_run = $(BUILDING)
NEEDS_package = $(BUILDING) dpkg-dev file
NEEDS_build = $(TESTING)
NEEDS_test = $(TESTING)
NEEDS_tidy = $(TESTING)
NEEDS_sanitize = $(TESTING)
NEEDS_console-test = $(TESTING)
NEEDS_fuzz = $(BUILDING) clang libclang-rt-@CLANG@-dev
NEEDS_format = clang-format
GOALS = $(or $(MAKECMDGOALS),run)
NEEDED = $(sort $(foreach goal,$(GOALS),$(NEEDS_$(goal))))
ifneq ($(NEEDED),)
MISSING := $(shell setup/install-packages check "make $(GOALS)" $(NEEDED) 2>&1)
ifneq ($(MISSING),)
$(error $(MISSING))
endif
endif

# The configure step's own lines say what the build took (the printer, for one).
run:
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DQUORVALE_TESTS=OFF
	@cmake --build $(RELEASE) --target quorvale -j $(JOBS)
	@./$(RELEASE)/quorvale

# The Debian package of the Release build: $(RELEASE)/quorvale_VERSION_ARCH.deb, its
# dependencies worked out from the binary (needs dpkg-dev and file).
package:
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DQUORVALE_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS) --target quorvale quorvale_debian_files
	@cmake --build $(RELEASE) --target package

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVALE_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

# Every test; each line a suite skipped because a tool is missing is printed at the end of
# its run ("skipped: ... not installed"). STRICT=1 makes such a skip fail: ./test-everything (and
# so CI) installs everything first and runs make test STRICT=1.
STRICT ?= 0

test: WERROR = ON
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@STRICT=$(STRICT) tests/report_skips.sh $(BUILD)/Testing/Temporary/LastTest.log
	@if [ ! -x $(BUILD)/bench/quorvale_bench ]; then echo "skipped: benchmarks, Google Benchmark not installed"; \
	  if [ "$(STRICT)" = 1 ]; then exit 1; fi; fi
	@$(MAKE) --no-print-directory format-check
	@$(MAKE) --no-print-directory tidy
	$(MAKE) --no-print-directory sanitize WERROR=$(WERROR)
	@if command -v clang++ >/dev/null 2>&1; then $(MAKE) --no-print-directory fuzz WERROR=$(WERROR); \
	else echo "skipped: fuzz targets, clang++ not installed"; \
	  if [ "$(STRICT)" = 1 ]; then exit 1; fi; fi

# The style and the static checks (.clang-format, .clang-tidy); either fails on any finding.
# tidy runs over every file of the $(BUILD) compile commands, $(JOBS) at a time, and over the
# fuzz targets with the compile commands of $(FUZZ), the clang build that alone compiles them;
# its full output is in $(BUILD)/tidy.log. make format rewrites the tree in the house style.
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null || find app base channels console tests bench fuzz -name '*.cpp' -o -name '*.h')
TIDY_FILES = '$(CURDIR)/(app|base|channels|console|tests|bench)/'
TIDY_FUZZ_FILES = '$(CURDIR)/fuzz/'
# The fuzz build's configure step, shared by tidy and fuzz. WERROR is left out of it, so that
# tidy keeps the value the last fuzz run set.
FUZZ_CONFIGURE = CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVALE_FUZZ=ON -DQUORVALE_TESTS=OFF

format:
	clang-format -i $(SOURCES)

format-check:
	@if ! command -v clang-format >/dev/null 2>&1; then echo "skipped: format check, clang-format not installed"; \
	  if [ "$(STRICT)" = 1 ]; then exit 1; fi; exit 0; fi; \
	clang-format --dry-run --Werror $(SOURCES) && echo "format: clean" || \
	  { echo "format: files differ from .clang-format (make format rewrites them)"; exit 1; }

tidy:
	@cmake -S . -B $(BUILD) >/dev/null  # the compile commands, with the build's own settings
	@if ! command -v run-clang-tidy >/dev/null 2>&1; then echo "skipped: clang-tidy, clang-tidy not installed"; \
	  if [ "$(STRICT)" = 1 ]; then exit 1; fi; exit 0; fi; \
	status=0; run-clang-tidy -quiet -p $(BUILD) -j $(JOBS) $(TIDY_FILES) >$(BUILD)/tidy.log 2>&1 || status=1; \
	if ! command -v clang++ >/dev/null 2>&1; then echo "skipped: clang-tidy of fuzz/, clang++ not installed"; \
	  if [ "$(STRICT)" = 1 ]; then status=1; fi; \
	elif ! $(FUZZ_CONFIGURE) >>$(BUILD)/tidy.log 2>&1; then status=1; \
	else run-clang-tidy -quiet -p $(FUZZ) -j $(JOBS) $(TIDY_FUZZ_FILES) >>$(BUILD)/tidy.log 2>&1 || status=1; fi; \
	if [ $$status = 0 ]; then echo "tidy: clean"; \
	else sed 's/\x1b\[[0-9;]*m//g' $(BUILD)/tidy.log | grep -E -A2 '(error|warning):' | grep -v 'warnings generated'; \
	  echo "tidy: findings above (all of them in $(BUILD)/tidy.log)"; exit 1; fi

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer. Any report fails the
# run: a sanitizer aborts its process, and a report from a program a test started is caught in
# the log. What needs more than the tests' own process is left to the normal run, by label: the
# real-terminal tests, the package tests and the start-up instruction budget.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

sanitize:
	cmake -S . -B $(ASAN) -DQUORVALE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DQUORVALE_WERROR=$(WERROR)
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -LE 'real-terminal|package|startup-budget'
	@! grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' $(ASAN)/Testing/Temporary/LastTest.log
	@STRICT=$(STRICT) tests/report_skips.sh $(ASAN)/Testing/Temporary/LastTest.log

# The libFuzzer targets, built with clang, each run for FUZZ_SECONDS from the seeds in
# fuzz/corpus/<target>/ (copied, so what a run adds stays in the build directory). A crash,
# a failed check or a hang fails the run; the input that did it lands in $(FUZZ)/artifacts/.
FUZZ_TARGETS = key_decoder_fuzz line_editor_fuzz
FUZZ_SECONDS ?= 5

fuzz:
	$(FUZZ_CONFIGURE) -DQUORVALE_WERROR=$(WERROR)
	cmake --build $(FUZZ) -j $(JOBS) --target $(FUZZ_TARGETS)
	@set -e; for t in $(FUZZ_TARGETS); do \
	  rm -rf $(FUZZ)/corpus/$$t; mkdir -p $(FUZZ)/corpus/$$t $(FUZZ)/artifacts; \
	  cp fuzz/corpus/$$t/* $(FUZZ)/corpus/$$t/; \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  ./$(FUZZ)/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ)/artifacts/$$t- $(FUZZ)/corpus/$$t \
	    >$(FUZZ)/$$t.log 2>&1 || { tail -n 60 $(FUZZ)/$$t.log; exit 1; }; \
	  grep -E '^stat::number_of_executed_units' $(FUZZ)/$$t.log; \
	done

# The program on the Linux console of a Debian kernel under QEMU (part of `make test` too).
console-test: build
	cd $(BUILD) && ctest --output-on-failure -R '^TerminalLinuxConsole'
	@STRICT=$(STRICT) tests/report_skips.sh $(BUILD)/Testing/Temporary/LastTest.log

clean:
	rm -rf $(BUILD) $(RELEASE) $(ASAN) $(FUZZ)
