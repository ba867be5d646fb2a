pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

// Glyphs of the bundled Material icon font, one per icon subject the screens use. Views name the
// subject (CrmIcon { icon: "calendar" }), never a code point.
QtObject {
    // Navigation and shell
    readonly property string clipboard: "\ue85d"       // assignment
    readonly property string calendar: "\uebcc"        // calendar_month
    readonly property string addressBook: "\ue0ba"     // contacts
    readonly property string paymentCard: "\ue870"     // credit_card
    readonly property string storageBox: "\ue1a1"      // inventory_2
    readonly property string barChart: "\ue26b"        // bar_chart
    readonly property string table: "\ue265"           // table_chart
    readonly property string group: "\uf233"           // groups
    readonly property string gear: "\ue8b8"            // settings
    readonly property string moreHoriz: "\ue5d3"       // more_horiz
    readonly property string dashboard: "\ue871"
    readonly property string tune: "\ue429"
    readonly property string logout: "\ue9ba"
    readonly property string menu: "\ue5d2"
    readonly property string search: "\ue8b6"
    readonly property string refresh: "\ue5d5"
    readonly property string sun: "\ue518"             // light_mode
    readonly property string moon: "\ue51c"            // dark_mode
    readonly property string arrowDown: "\ue5cf"       // expand_more
    readonly property string chevronRight: "\ue5cc"

    // Sign-in and password reset
    readonly property string visibility: "\ue8f4"      // open eye
    readonly property string visibilityOff: "\ue8f5"   // crossed eye
    readonly property string lock: "\ue897"
    readonly property string lockReset: "\ueade"
    readonly property string mailRead: "\uf18c"        // mark_email_read
    readonly property string checkCircle: "\ue86c"
    readonly property string check: "\ue5ca"
    readonly property string shield: "\ue9e0"

    // Workspace sections and dialogs
    readonly property string cloudOff: "\ue2c1"
    readonly property string errorOutline: "\ue001"   // error_outline
    readonly property string eye: "\ue8f4"
    readonly property string plus: "\ue145"
    readonly property string save: "\ue161"
    readonly property string upload: "\ue2c6"          // file_upload
    readonly property string download: "\ue2c4"        // file_download
    readonly property string inbox: "\ue156"
    readonly property string person: "\ue7fd"
    readonly property string phone: "\ue0cd"
    readonly property string wrench: "\ue869"          // build
    readonly property string clock: "\ue8b5"           // schedule
    readonly property string banknotes: "\uef63"       // payments
    readonly property string edit: "\ue3c9"
    readonly property string trash: "\ue872"         // delete
    readonly property string addBox: "\ue146"
    readonly property string addBusiness: "\ue729"
    readonly property string addCard: "\ueb86"
    readonly property string addPerson: "\ue7fe"       // person_add
    readonly property string analytics: "\uef3e"
    readonly property string storefront: "\uea12"
    readonly property string locationPin: "\ue0c8"    // location_on
    readonly property string badge: "\uea67"
    readonly property string building: "\uea40"        // apartment
    readonly property string envelope: "\ue158"        // mail
    readonly property string newNote: "\ue89c"         // note_add
    readonly property string wallet: "\ue850"          // account_balance_wallet
    readonly property string systemUpdate: "\ue62a"
    readonly property string close: "\ue5cd"
    readonly property string eventAvailable: "\ue614" // calendar with a check mark
}
