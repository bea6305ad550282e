# Front door of the build: CMake does the work in build/.
BUILD   ?= build
RUNDIR  ?= run
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure run test clean format

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@bash scripts/install-deps.sh

configure: deps
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Opens the calendar in a data directory of its own, outside the source tree. The help texts are
# the program's, not the user's, so that directory always gets the newest HELP.TPR.
run: all
	@mkdir -p $(RUNDIR)
	@cp -n data/* $(RUNDIR)/ 2>/dev/null || true
	@cp data/HELP.TPR $(RUNDIR)/
	@cd $(RUNDIR) && ../$(BUILD)/temporia

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
