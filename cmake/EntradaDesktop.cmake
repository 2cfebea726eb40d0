# tablaro_entrada_desktop(<entry file> <program>): the desktop entry of TABLARO, from
# resources/tablaro.desktop.in, starting <program>. Used at configure time for the build's
# own program and at install time for the installed one.
set(TABLARO_MODELO_ENTRADA ${CMAKE_CURRENT_LIST_DIR}/../resources/tablaro.desktop.in)

function(tablaro_entrada_desktop entrada programa)
  # Inside the quotes of Exec a backslash, a double quote, a backquote and a dollar sign
  # are escaped; the file's own string escaping doubles the backslashes once more.
  string(REPLACE "\\" "\\\\\\\\" exec "${programa}")
  string(REPLACE "\"" "\\\\\"" exec "${exec}")
  string(REPLACE "`" "\\\\`" exec "${exec}")
  string(REPLACE "$" "\\\\$" exec "${exec}")
  set(TABLARO_EXEC "\"${exec}\"")
  configure_file(${TABLARO_MODELO_ENTRADA} ${entrada} @ONLY)
endfunction()
