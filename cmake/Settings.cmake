# Values that only the management processor's maker knows. Every default is made up: a build for real hardware
# sets them with -D. They are checked here and written into redozuzo/Settings.h.

# Declares a cache variable whose value must match <pattern> and, where given, have exactly LENGTH characters.
function(redozuzo_setting name default pattern meaning)
    cmake_parse_arguments(PARSE_ARGV 4 setting "" LENGTH "")
    set(${name} "${default}" CACHE STRING "${meaning}")
    string(LENGTH "${${name}}" length)
    if(NOT "${${name}}" MATCHES "^${pattern}$" OR (setting_LENGTH AND NOT length EQUAL setting_LENGTH))
        message(FATAL_ERROR "${name} is '${${name}}', but must be: ${meaning}")
    endif()
endfunction()

# Sets <out> to <text> as a C string literal.
function(redozuzo_c_literal out text)
    string(REGEX REPLACE "([\\\\\"?])" "\\\\\\1" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

block()
    set(ascii "[ -~]+")
    set(octet "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])")
    set(word "[!-~][!-~]?[!-~]?[!-~]?[!-~]?[!-~]?[!-~]?")
    set(number "(0|[1-9][0-9]?[0-9]?[0-9]?[0-9]?)")
    string(REPEAT "[0-9a-f]" 4 hex4)
    set(pci_ids "0x${hex4}(;0x${hex4})*")

    redozuzo_setting(REDOZUZO_KDF_LABEL "ZarnPell" "${ascii}"
        "the label of the channel key derivation, 8 ASCII characters" LENGTH 8)
    redozuzo_setting(REDOZUZO_KDF_CONTEXT "SessionKey-v01" "${ascii}"
        "the context of the channel key derivation, 14 ASCII characters" LENGTH 14)
    redozuzo_setting(REDOZUZO_DEFAULT_ISSUER
        "CN=Untrusted Factory Issuer, O=Vqs Systems, OU=Zarn Provisioning, L=Ostrel Bay, ST=Westmark, C=ZZ" "${ascii}"
        "the issuer of factory-default certificates in one-line form, 97 ASCII characters" LENGTH 97)
    redozuzo_setting(REDOZUZO_VNIC_DEFAULT_ADDRESS "169.254.77.1" "${octet}\\.${octet}\\.${octet}\\.${octet}"
        "the default address of the virtual NIC's Redfish service, in dotted IPv4 form")
    redozuzo_setting(REDOZUZO_PCI_IDS_NEWEST "0x7a31;0x7a4e;0x0c10;0x0c11;0x0e70" "${pci_ids}"
        "the newest family's five PCI ids, a list of lower-case 0x.... texts" LENGTH 34)
    redozuzo_setting(REDOZUZO_PCI_IDS_OLDER "0x7a31;0x7a4e;0x0c10;0x0c11;0x0e50;0x0e60" "${pci_ids}"
        "the older family's six PCI ids, a list of lower-case 0x.... texts" LENGTH 41)
    redozuzo_setting(REDOZUZO_SCRAMBLE_START "0x5a17c3e9" "0x[0-9a-fA-F]+"
        "the start value of a scrambled text's check word, 0x and 8 hexadecimal digits" LENGTH 10)
    redozuzo_setting(REDOZUZO_SCRAMBLE_MULTIPLIER "43" "[1-9][0-9]?[0-9]?[0-9]?"
        "the multiplier of a scrambled text's check word, 1 to 9999")
    redozuzo_setting(REDOZUZO_NV_AUTH "VQS_VNIC_NV_ACCESS" "[A-Z_]+"
        "the TPM authorisation value, 18 upper-case letters and underscores" LENGTH 18)

    set(texts KDF_LABEL KDF_CONTEXT DEFAULT_ISSUER VNIC_DEFAULT_ADDRESS NV_AUTH)
    set(kinds REBOOT PLEASE ERASE KEYSTOO PURGE USERS DNSNAME)
    set(words zReboot zPlease zErase zKeys zPurge zUsers zDns)
    foreach(kind default IN ZIP_LISTS kinds words)
        redozuzo_setting(REDOZUZO_RESET_WORD_${kind} ${default} "${word}" "a reset word of 1 to 7 ASCII characters")
        list(APPEND texts RESET_WORD_${kind})
    endforeach()

    set(kinds NONE WARM COLD)
    set(modes 0 1 2)
    foreach(kind default IN ZIP_LISTS kinds modes)
        redozuzo_setting(REDOZUZO_HOST_RESET_${kind} ${default} "${number}" "a host reset mode, 0 to 99999")
    endforeach()

    foreach(text IN LISTS texts)
        redozuzo_c_literal(${text} "${REDOZUZO_${text}}")
    endforeach()
    list(JOIN REDOZUZO_PCI_IDS_NEWEST "\", \"" PCI_IDS_NEWEST)
    list(JOIN REDOZUZO_PCI_IDS_OLDER "\", \"" PCI_IDS_OLDER)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/Settings.h.in ${PROJECT_BINARY_DIR}/generated/redozuzo/Settings.h @ONLY)
endblock()

set(REDOZUZO_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated)
