# SPDX-License-Identifier: MIT
# Front door of the build: CMake does the work in build/.
BUILD   ?= build
RUNDIR  ?= run
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX  ?= /usr/local
# The sanitizer build: clang with AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzers.
SANITIZED ?= build-asan
FUZZ_SECONDS ?= 60
CI_FUZZ_SECONDS ?= 150
FUZZERS := $(patsubst fuzz/%.cpp,%,$(wildcard fuzz/*_fuzzer.cpp))
SANITIZER_OPTIONS := LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt:print_suppressions=0

.PHONY: all deps deps-run deps-package configure configure-run run test lint pictures screenshots bench sanitized test-sanitized fuzz install uninstall \
        package fresh-check icons clean format

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@bash scripts/install-deps.sh test

deps-run:
	@bash scripts/install-deps.sh run

deps-package:
	@bash scripts/install-deps.sh package

# A build tree first made by make run has no tests in it; the first build that needs them
# turns them on in the same tree, and nothing of the program is built again. CI fails on any
# warning.
WERROR := $(if $(filter true,$(CI)),ON,OFF)
configure: deps
	@grep -qs '^BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt && \
	  grep -qs '^TEMPORIA_WERROR:BOOL=$(WERROR)' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DTEMPORIA_E2E=ON \
	    -DTEMPORIA_WERROR=$(WERROR)

configure-run: deps-run
	@test -f $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF

# Opens the calendar in a data directory of its own, outside the source tree. The help texts are
# the program's, not the user's, so that directory always gets the newest HELP.TPR. Only the
# program and its modules are built.
run: configure-run
	cmake --build $(BUILD) -j $(JOBS) --target temporia
	@mkdir -p $(RUNDIR)
	@cp -n data/* $(RUNDIR)/ 2>/dev/null || true
	@cp data/HELP.TPR $(RUNDIR)/
	@cd $(RUNDIR) && ../$(BUILD)/temporia

# In CI also the includes, the format and clang-tidy (scripts/lint.sh), the unit tests under the
# sanitizers and each fuzzer past its coverage plateau. From
# the stored corpora, with a core each, the fuzzers found their last new paths within 90 s, all
# but the iCalendar import, which still finds one now and then near 150 s.
test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
ifeq ($(CI),true)
	$(MAKE) lint
	$(MAKE) test-sanitized
	$(MAKE) fuzz FUZZ_SECONDS=$(CI_FUZZ_SECONDS)
endif

# Takes the whole-screen pictures of tests/e2e/pictures anew, after a change meant to alter what a
# screen shows; `git diff` shows what changed before it is committed.
pictures: all
	TEMPORIA_UPDATE_PICTURES=1 $(BUILD)/tests/temporia_e2e_tests --gtest_filter='*ScreenPictures*'

# The includes against the room map, the format and clang-tidy, over the build tree's sources.
lint: all
	bash scripts/lint.sh $(BUILD) $(JOBS)

# Takes the README's pictures of the program anew, docs/calendar.png, docs/notepad.png and
# docs/month-view.png, in a real xterm on a virtual X server (scripts/screenshots.sh).
screenshots: configure
	cmake --build $(BUILD) -j $(JOBS) --target temporia temporia-notes
	bash scripts/screenshots.sh $(BUILD)

sanitized: deps
	@test -f $(SANITIZED)/CMakeCache.txt || CXX=clang++-14 cmake -S . -B $(SANITIZED) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMPORIA_SANITIZE=ON -DTEMPORIA_WERROR=$(WERROR)

test-sanitized: sanitized
	cmake --build $(SANITIZED) -j $(JOBS) --target temporia_unit_tests
	$(SANITIZER_OPTIONS) $(SANITIZED)/tests/temporia_unit_tests --gtest_brief=1

# Each fuzzer for FUZZ_SECONDS, JOBS of them at once (scripts/fuzz.sh).
fuzz: sanitized
	cmake --build $(SANITIZED) -j $(JOBS) --target fuzzers
	@$(SANITIZER_OPTIONS) bash scripts/fuzz.sh $(SANITIZED) $(FUZZ_SECONDS) $(JOBS) $(FUZZERS)

# The figures of docs/performance.md: benchmarks on the fake machine and the program in a
# pseudo-terminal, each measured in turn with its baseline, round after round. Takes about ten
# minutes. A whole run writes its table into docs/performance.md; with BENCH_FLAGS (a filter, say)
# the table is only shown.
bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target temporia temporia_bench
	$(BUILD)/bench/temporia_bench $(or $(BENCH_FLAGS),--docs=docs/performance.md)

# DESTDIR, when given, is put in front of PREFIX, as for staged installs. The list of what was
# installed is kept apart from CMake's own, which every install (a package build, a test) rewrites.
install: all
	cmake --install $(BUILD) --prefix $(PREFIX)
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(BUILD)/installed-files.txt

# Removes what the last make install put in place.
uninstall:
	@test -f $(BUILD)/installed-files.txt || { echo "nothing installed from $(BUILD)" >&2; exit 1; }
	xargs -d '\n' rm -f -- < $(BUILD)/installed-files.txt
	sed -n 's|/[^/]*$$||p' $(BUILD)/installed-files.txt | sort -u | grep '/temporia$$' | \
	  xargs -r -d '\n' rmdir --ignore-fail-on-non-empty
	rm -f $(BUILD)/installed-files.txt

# The Debian package temporia_<version>_<arch>.deb, in $(BUILD). Only what goes into it is built;
# a tree first made here has no tests in it.
# The tree is generated again first, as a tree made before the package's target was there lacks it.
package: deps-package configure-run
	@cmake $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target package_contents
	cmake --build $(BUILD) --target package

# The README's two commands on a fresh minimal Debian 12 made by debootstrap (as root).
fresh-check:
	bash scripts/fresh-check.sh

# The PNG sizes of the icon, drawn again from its SVG after a change to it.
icons:
	bash scripts/render-icons.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(SANITIZED)
