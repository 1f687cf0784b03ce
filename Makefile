# The two entries for users: `make run` and `make test`. Both install the
# Debian packages they need first (scripts/install-deps.sh).
#
#   make test                     build and run every test (default build)
#   make test SANITIZE=address    the same with AddressSanitizer + UBSan (build-asan/)
#   make test SANITIZE=thread     the same with ThreadSanitizer (build-tsan/)
#   make test SYSTEM_MALLOC=ON    engine allocations straight to malloc/free
#   make test DEBUG=full          tests and benchmarks with full debug information
#                                 (default: line tables only; in a sanitizer
#                                 build, line tables for everything)
#   make bench                    build and run every bench_* program
#   make run                      build the player and run it on the sample game
#                                 (without a display: replay its recorded session)
#   make budget                   the cold build and the tests of a fresh clone
#                                 on two cores, timed (scripts/build-budget.sh)
#   make fuzz-data                flip bits of the sample game's data folder one
#                                 at a time and play each result in the player
#                                 (FUZZ_SECONDS=600, FUZZ_SEED=<time>, FUZZ_JOBS=2;
#                                 failing cases are kept in $(BUILD)/data-flip-failures);
#                                 FIELDS=all, distinct (one case per field path and
#                                 kind of value) or a number of cases instead writes
#                                 hostile values into one stored field at a time and
#                                 reads the scene back, every case unless FUZZ_SECONDS
#                                 is given (kept in $(BUILD)/data-fields-failures)
#   make fuzz-chaos               play the chaos stage: scripts on every game object
#                                 destroy things from inside every engine callback
#                                 while a driver runs the engine's walks, in batch
#                                 mode, then as a networked host and in a window
#                                 (FUZZ_SECONDS=600 for the batch part and a quarter
#                                 each for the others, FUZZ_SEED=<time>, FUZZ_JOBS=2,
#                                 freed blocks poisoned; failing cases are kept in
#                                 $(BUILD)/chaos-fuzz-failures, .../network and
#                                 .../window; `make test` runs 40 steps of seed 1)
#   make fuzz-api                 call every public member of the engine assembly
#                                 with every row of hostile arguments in the player,
#                                 then the drawing and GUI classes in its window
#                                 (FUZZ_JOBS=2; `make test` runs one row a member)

SANITIZE      ?=
SYSTEM_MALLOC ?= OFF
DEBUG         ?=
JOBS          ?= $(shell nproc)

ifeq ($(SANITIZE),address)
BUILD ?= build-asan
else ifeq ($(SANITIZE),thread)
BUILD ?= build-tsan
else ifeq ($(SYSTEM_MALLOC),ON)
BUILD ?= build-sysmalloc
else
BUILD ?= build
endif

# Sanitizer reports from system libraries (the software GL driver, D-Bus) are
# not ours: suppressed for the sanitizer runs. A test may set its own.
export LSAN_OPTIONS ?= suppressions=$(CURDIR)/scripts/sanitizers/lsan.supp
export ASAN_OPTIONS ?= suppressions=$(CURDIR)/scripts/sanitizers/asan.supp
export TSAN_OPTIONS ?= suppressions=$(CURDIR)/scripts/sanitizers/tsan.supp

# ccache hits across checkouts in other folders (CI clones afresh).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: deps configure build test bench run budget fuzz-data fuzz-api fuzz-chaos clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -Wno-dev \
	  -DTOVIX_SANITIZE=$(SANITIZE) -DTOVIX_SYSTEM_MALLOC=$(SYSTEM_MALLOC) \
	  -DTOVIX_TEST_DEBUG_INFO=$(if $(filter full,$(DEBUG)),full,lines) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Tests that need a window get a private Xvfb display for the run.
test: build
	@scripts/with-own-runtime-folder.sh scripts/with-xvfb.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true

# The player on the sample game (build/bin/Data, written by the build). With a
# display it opens a window and runs until interrupted (Ctrl-C quits it
# through the player's own quit path) or the game quits. Without one (DISPLAY
# unset, or a display that cannot be opened) it replays the recorded session
# (Tools/SampleGame/Tests/session.log) in batch mode, which draws no camera,
# and ends with the session; the session's middle frame (the "mid" frame of
# session-frames.txt) is drawn first, headless, to build/sample-frame.png
# (sample_frame -unless-windowed decides, as the player does, and exits 3
# when a window can be opened). The replay's own log, screenshots and sound
# go to a folder build/run-state/Tovix/Reproductions/Replay-* that the
# player's log names.
RUN_LOG   = $(CURDIR)/$(BUILD)/player.log
RUN_FRAME = $(CURDIR)/$(BUILD)/sample-frame.png
# Without a display the replay's sound is copied there too (the record-and-replay
# run renders the game's audio into a WAV file of its own folder).
RUN_AUDIO = $(CURDIR)/$(BUILD)/sample-audio.wav
RUN_SESSION = $(CURDIR)/Tools/SampleGame/Tests/session.log
RUN_STATE = $(CURDIR)/$(BUILD)/run-state

run: build
	@mode=-batchmode; where="in batch mode (no display to open), replaying $(RUN_SESSION)"; \
	mid=$$(awk '$$1 == "mid" { print $$2 }' $(CURDIR)/Tools/SampleGame/Tests/session-frames.txt); \
	rm -rf $(RUN_STATE); \
	XDG_STATE_HOME=$(RUN_STATE)/frame $(BUILD)/bin/sample_frame -unless-windowed -replay $(RUN_SESSION) -frames $$mid \
	  -output-prefix $(CURDIR)/$(BUILD)/sample-frame- -logfile $(CURDIR)/$(BUILD)/sample-frame.log >/dev/null; \
	case $$? in \
	  0) mv -f $(CURDIR)/$(BUILD)/sample-frame-$$mid.png $(RUN_FRAME); \
	     echo "The sample game's frame $$mid of the session, drawn headless: $(RUN_FRAME)" ;; \
	  3) mode=; where="in a window on $(DISPLAY)" ;; \
	  *) echo "The headless frame could not be drawn (log: $(CURDIR)/$(BUILD)/sample-frame.log)"; \
	     if [ -n "$(DISPLAY)" ]; then mode=; where="on $(DISPLAY) (in batch mode if no window opens)"; fi ;; \
	esac; \
	if [ -n "$$mode" ]; then \
	  echo "Running $(BUILD)/bin/player $$where on $(BUILD)/bin/Data until the session ends."; \
	  echo "Player log: $(RUN_LOG) (it names the folder of the replay's own log)"; \
	  XDG_STATE_HOME=$(RUN_STATE) $(BUILD)/bin/player -batchmode -replay $(RUN_SESSION) -logfile $(RUN_LOG); \
	  status=$$?; \
	  wav=$$(ls $(RUN_STATE)/Tovix/Reproductions/Replay-*/Audio/audio_output.wav 2>/dev/null | head -n 1); \
	  if [ -n "$$wav" ] && cp -f "$$wav" $(RUN_AUDIO); then \
	    echo "The session's sound (the coins' chimes over the game's hum), rendered by the replay: $(RUN_AUDIO)"; \
	  else echo "The replay wrote no sound (player log: $(RUN_LOG))"; fi; \
	  exit $$status; \
	fi; \
	echo "Running $(BUILD)/bin/player $$where on $(BUILD)/bin/Data until interrupted (Ctrl-C)."; \
	echo "Player log: $(RUN_LOG)"; \
	exec $(BUILD)/bin/player -logfile $(RUN_LOG)

# Not part of `make test` (which runs a hundred flips of a fixed seed): as
# many flips as FUZZ_SECONDS allow, from a new seed unless FUZZ_SEED is given.
# `$(BUILD)/bin/data_flip --bin $(BUILD)/bin --replay FILE:OFFSET:BIT` plays
# one reported flip again.
FUZZ_SECONDS ?= 600
FUZZ_SEED    ?= $(shell date +%s)
FUZZ_JOBS    ?= 2
FIELDS       ?=
fuzz-data: configure
	@cmake --build $(BUILD) -j $(JOBS) --target data_flip player sample_game_data api_fuzz_game
ifeq ($(FIELDS),)
	@$(BUILD)/bin/data_flip --bin $(BUILD)/bin --flips 0 --seconds $(FUZZ_SECONDS) --seed $(FUZZ_SEED) \
	  --jobs $(FUZZ_JOBS) --work $(CURDIR)/$(BUILD)/data-flip --keep $(CURDIR)/$(BUILD)/data-flip-failures
else
	@$(BUILD)/bin/data_flip --bin $(CURDIR)/$(BUILD)/bin --data $(CURDIR)/$(BUILD)/api-fuzz-game/Data --fields $(FIELDS) \
	  $(if $(filter command line environment,$(origin FUZZ_SECONDS)),--seconds $(FUZZ_SECONDS)) \
	  --seed $(FUZZ_SEED) --jobs $(FUZZ_JOBS) --work $(CURDIR)/$(BUILD)/data-fields \
	  --keep $(CURDIR)/$(BUILD)/data-fields-failures
endif

# Not part of `make test` (which runs one argument row a member, of a fixed
# seed): every row of every member, a chunk of calls per player, two players at
# a time; then every row of the drawing and GUI classes in the player's window
# on a private display, one player at a time. `$(BUILD)/bin/api_fuzz ... --calls
# N:N+1` makes a reported call again.
# An instrumented player waits longer before a call counts as a hang (the
# tool's 10 s by the build's time factor, as its tests have it) and carries
# the checker's shadow memory.
FUZZ_API_INSTRUMENTED := $(if $(filter address,$(SANITIZE)),--hang-seconds 40 --memory-mb 4096,$(if $(filter thread,$(SANITIZE)),--hang-seconds 80 --memory-mb 4096))
fuzz-api: configure
	@cmake --build $(BUILD) -j $(JOBS) --target api_fuzz
	@$(BUILD)/bin/api_fuzz --bin $(BUILD)/bin --game $(BUILD)/api-fuzz-game --jobs $(FUZZ_JOBS) --chunks 16 \
	  --work $(CURDIR)/$(BUILD)/api-fuzz-all $(FUZZ_API_INSTRUMENTED)
	@scripts/with-xvfb.sh $(BUILD)/bin/api_fuzz --bin $(BUILD)/bin --game $(BUILD)/api-fuzz-game --windowed 1 \
	  --chunks 16 --work $(CURDIR)/$(BUILD)/api-fuzz-window-all $(FUZZ_API_INSTRUMENTED)

# Not part of `make test` (which runs 40 steps of seed 1): as many steps as
# FUZZ_SECONDS allow, from a new seed unless FUZZ_SEED is given, ten steps a
# player, in batch mode; then a quarter of that time each as a host with a
# joining client (the network views) and in the player's window on a private
# display (the GUI and the cameras' own renders), one player at a time. A
# reported case names the options that play its step again
# (`$(BUILD)/bin/chaos_fuzz --bin $(BUILD)/bin --game $(BUILD)/chaos-game
# --seed S --steps K:K+1 --poison 1`). In a sanitizer build a step may take
# several times longer before it counts as a hang. Every part runs; the rule
# fails when one of them did.
CHAOS_FUZZ = $(BUILD)/bin/chaos_fuzz --bin $(BUILD)/bin --game $(BUILD)/chaos-game --seed $(FUZZ_SEED) --poison 1 \
  $(if $(SANITIZE),--hang-seconds 150)
fuzz-chaos: configure
	@cmake --build $(BUILD) -j $(JOBS) --target chaos_fuzz
	@rc=0; \
	$(CHAOS_FUZZ) --seconds $(FUZZ_SECONDS) --jobs $(FUZZ_JOBS) --work $(CURDIR)/$(BUILD)/chaos-fuzz-all \
	  --keep $(CURDIR)/$(BUILD)/chaos-fuzz-failures || rc=1; \
	$(CHAOS_FUZZ) --seconds $$(( $(FUZZ_SECONDS) / 4 )) --jobs 1 --network 1 --work $(CURDIR)/$(BUILD)/chaos-fuzz-network \
	  --keep $(CURDIR)/$(BUILD)/chaos-fuzz-failures/network || rc=1; \
	scripts/with-xvfb.sh $(CHAOS_FUZZ) --seconds $$(( $(FUZZ_SECONDS) / 4 )) --windowed 1 --work $(CURDIR)/$(BUILD)/chaos-fuzz-window \
	  --keep $(CURDIR)/$(BUILD)/chaos-fuzz-failures/window; status=$$?; [ $$status -eq 0 ] || [ $$status -eq 77 ] || rc=1; \
	exit $$rc

# Not part of `make test`: it builds a whole fresh clone from nothing.
budget: deps
	@scripts/build-budget.sh

clean:
	rm -rf build build-asan build-tsan build-sysmalloc
