# Front door of the build: CMake does the work in build/.
BUILD   ?= build
RUNDIR  ?= run
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX  ?= /usr/local

.PHONY: all deps configure run test install uninstall package clean format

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

# The Debian package temporia_<version>_<arch>.deb, in $(BUILD).
package: all
	cmake --build $(BUILD) --target package

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
