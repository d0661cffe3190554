# The include rules of src/: which room may include which. A room is a layer
# (platform, link, ...) or, inside ui, cli and model, one of their feature
# folders; a file at a layer's root (ui/error_box.h, cli/exit_status.h) is in
# the layer's root room. Arrows point down only: a room may include itself
# and the rooms listed here, nothing else. docs/architecture.md explains them.
#
# Run as a test: cmake -DSOURCE_DIR=<repository> -P include_rules.cmake
cmake_minimum_required(VERSION 3.25)
set(model_rooms model/status model/settings model/calibration model/history model/device model/text model/journal)
# The bench log on disk: below the front ends, above the model.
set(store_rooms store/sqlite store/schema store/location store/retention store/writer store/query)
set(below_ui ${store_rooms} ${model_rooms} protocol link platform)

set(allowed_platform platform)
set(allowed_link platform)
set(allowed_protocol link platform)
set(allowed_sim protocol link platform)
set(allowed_vadapter sim protocol link platform)

# Plain text helpers, below every other model room.
set(allowed_model/text platform)
set(allowed_model/status model/text protocol platform)
set(allowed_model/settings model/text protocol platform)
set(allowed_model/calibration model/settings model/status model/text protocol platform)
set(allowed_model/history model/status model/text protocol platform)
# The only model room on the link: the command sequences.
set(allowed_model/device model/settings model/text protocol link platform)
# The bench log's port: what the front ends report, with no storage in it.
set(allowed_model/journal model/history model/status model/text protocol platform)

# The store's rooms stand on SQLite's thin layer and on each other downwards.
set(below_store ${model_rooms} protocol platform)
set(allowed_store/sqlite ${below_store})
set(allowed_store/schema store/sqlite ${below_store})
set(allowed_store/location ${below_store})
set(allowed_store/retention store/sqlite ${below_store})
set(allowed_store/writer store/retention store/schema store/sqlite ${below_store})
set(allowed_store/query store/schema store/sqlite ${below_store})

# cli's root holds the options and dispatch (run) and what every room shares
# (environment, exit status, Ctrl-C); only src/app includes run.h.
set(allowed_cli cli/commands cli/publish cli/device cli/settings cli/output cli/log ${below_ui})
set(allowed_cli/commands cli cli/device cli/settings cli/output cli/log ${below_ui})
set(allowed_cli/publish cli cli/commands cli/device cli/output cli/log ${below_ui})
set(allowed_cli/settings cli cli/device cli/output ${model_rooms} protocol platform)
set(allowed_cli/device cli ${below_ui})
# The bench log: a run's journal on the store, and the log subcommands.
set(allowed_cli/log cli cli/device cli/settings cli/output ${below_ui})
# Output formats the values it is handed; it never talks to the adapter.
set(allowed_cli/output cli ${model_rooms} protocol platform)

# ui's root: the message boxes, colours and title every room uses.
set(allowed_ui ${below_ui})
set(allowed_ui/text ui)
set(allowed_ui/chart ui ${below_ui})
set(allowed_ui/tables ui ${below_ui})
# The event list: a window of its own on the chart's events.
set(allowed_ui/events ui ui/chart ${below_ui})
set(allowed_ui/window ui ui/tables ui/chart ui/events ui/text ${below_ui})
# The settings history stands on the window, whose table it loads.
set(allowed_ui/settings_history ui ui/window ui/tables ${below_ui})
set(allowed_ui/shell ui ui/window ui/settings_history ui/tables ui/chart ui/events ui/text ${below_ui})

set(allowed_app cli ui/shell sim ${below_ui})

# Qt only in the window and the programs' mains.
set(qt_rooms ui ui/text ui/chart ui/tables ui/events ui/window ui/settings_history ui/shell app)
# Headers only one room includes, and where.
set(private_headers "cli/run.h=app")
# The history chart's picture, what it draws again and where its event
# markers lie are worked out without a widget (files whose path starts so),
# the invalidation and the markers without a painter.
set(widget_free ui/chart/chart_picture ui/chart/chart_invalidation ui/chart/chart_panes ui/chart/chart_events)
set(widget_includes "^#include (<(QWidget|QtWidgets|QApplication)|\"ui/chart/history_chart)")
set(painter_free ui/chart/chart_invalidation ui/chart/chart_events)
set(painter_includes "^#include <(QPainter|QtGui)")

function(room_of path out_var)
  string(REGEX MATCH "^([a-z]+)/([a-z_]+)/" sub "${path}")
  set(layer "${CMAKE_MATCH_1}")
  set(folder "${CMAKE_MATCH_2}")
  if(sub AND layer MATCHES "^(ui|cli|model|store)$")
    set(${out_var} "${layer}/${folder}" PARENT_SCOPE)
  else()
    string(REGEX MATCH "^[a-z]+" layer "${path}")
    set(${out_var} "${layer}" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
  room_of("${source}" room)
  if(NOT DEFINED allowed_${room})
    string(APPEND faults "  ${source}: its room ${room} has no include rule\n")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${source}" includes REGEX "^#include [<\"]")
  foreach(line IN LISTS includes)
    if(line MATCHES "^#include <Q" AND NOT room IN_LIST qt_rooms)
      string(APPEND faults "  ${source}: ${room} includes Qt: ${line}\n")
    endif()
    foreach(prefix IN LISTS widget_free)
      if(source MATCHES "^${prefix}" AND line MATCHES "${widget_includes}")
        string(APPEND faults "  ${source}: paints without a widget, yet includes ${line}\n")
      endif()
    endforeach()
    foreach(prefix IN LISTS painter_free)
      if(source MATCHES "^${prefix}" AND line MATCHES "${painter_includes}")
        string(APPEND faults "  ${source}: works without a painter, yet includes ${line}\n")
      endif()
    endforeach()
    if(NOT line MATCHES "^#include \"([^\"]+/[^\"]+)\"")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    room_of("${header}" target)
    if(NOT target STREQUAL room AND NOT target IN_LIST allowed_${room})
      string(APPEND faults "  ${source}: ${room} may not include ${target} (${header})\n")
    endif()
    foreach(rule IN LISTS private_headers)
      string(REPLACE "=" ";" rule "${rule}")
      list(GET rule 0 private)
      list(GET rule 1 owner)
      if(header STREQUAL private AND NOT room STREQUAL owner AND NOT target STREQUAL room)
        string(APPEND faults "  ${source}: only ${owner} includes ${header}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the rules of docs/architecture.md:\n${faults}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files keep the include rules")
