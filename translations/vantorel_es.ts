<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AddonsDialog</name>
    <message>
        <source>Giants patch 1.4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: patch 1.4 missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Whether or not you&apos;ve got important addons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PMS map pack 1 (1 additional map)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unofficial map pack 1 (24 maps)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GMM (for playing usermade maps)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can get Giants stuff from these sites:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get rid of censorship in US version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download -&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: present</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: missing (required!)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Giants: not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose its folder...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: not known</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You&apos;ve got a censored Giants version with Delphi wearing a top?

Help is just a click away!

So do you really want me to remove the censoring?

(note that the international Giants version is not censored;
they censored the US version to get a lower ESRB rating)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Alerts</name>
    <message>
        <source>%1 of %2 players</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A slot is free on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 answers again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 plays on %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (and %2 more)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BandTexts</name>
    <message>
        <source>%1 / ? players</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 / %2 players</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Join</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EmptyState</name>
    <message>
        <source>Tried: reading the capture file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tried: no capture, there is no adapter to capture on.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, which did not start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, not allowed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, which failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No server was asked: the list of servers to ask is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Asked %n server: %1.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Asked %n servers: %1.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>%1 in &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>No server in this view; %n server is hidden: %1 (and in &quot;%2&quot;).</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>No server in this view; %n servers are hidden: %1 (and in &quot;%2&quot;).</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>The community server list was not asked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The community server list was asked and could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The community server list is asked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ask the community list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a server...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How to allow capture</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>Right-click games to join or watch them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A joinable Giants server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A server you can&apos;t join (reason is shown)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A joinable Giants server playing a GMM map
(if you&apos;ve got GMM installed - if not that server is shown under not joinable)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An outdated server - most likely it&apos;s dead and not joinable any more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each face stands for a team of that race</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Big blue text stands for original PMS maps (here: Lost World)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture the Smartie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Base build</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full base</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Party house only (opposite of Full Base)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Defend the base</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown game type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The following add-ons are known to this tool:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GMM (Giants Mod Manager): required for usermade maps but not for those in the following 2 map packs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PMS map pack 1: contains the &quot;Mecc vs. Mecc VI&quot; map by the authors of Giants</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unofficial map pack 1: contains 24 maps made by various authors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(3/1) before a player&apos;s name: frags/deaths; Options can add the slot and the ping</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryPlot</name>
    <message>
        <source>No replies kept yet</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryWindow</name>
    <message>
        <source>Could not write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as CSV...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as JSON...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as JSON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Join</name>
    <message>
        <source>This game is full.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This server is using an outdated Giants version.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This server is using a newer Giants version than yours. Update your game to join it.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This server does not allow new players.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You don&apos;t have the PMS map pack 1 but the server is using it. Click &quot;Addons&quot; and download it first.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You don&apos;t have the unofficial map pack 1 but the server is using it. Click &quot;Addons&quot; and download it first.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is a GMM game but you don&apos;t have GMM installed. Click &quot;Addons&quot; and download it first.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This server does not seem to be existing any more.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Do you really want to join that server?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The game could not be started.
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ListAccessible</name>
    <message>
        <source>no team</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>team %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 players</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server list</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ListFilterBar</name>
    <message>
        <source>Search servers, maps, players (Ctrl+F)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First heard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Players</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Round trip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outdated</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> - replay finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> - replay stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The capture file &quot;%1&quot; could not be read to its end:
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> - only asking the servers, not listening</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture is not allowed: %1; only asking the servers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture failed: %1; only asking the servers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Servers</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MissingGame</name>
    <message>
        <source>The game folder %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Giants was not found. The list works without it; to join a game, choose its folder in &quot;Addons&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Giants was not found on this machine, so this game cannot be joined yet.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Do you want to choose the folder Giants is installed in (the one that holds Giants.exe)?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That folder does not hold the game: %1.

Do you want to choose another?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the Giants folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OptionsDialog</name>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide host on dedicated servers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show player frags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show player deaths</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show player ping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show player index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Desktop alerts: a free slot, a server back, a friend</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Friends, one name a line:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ask the community server list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Giants to join with:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose folder...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Giants was found. Choose the folder that holds Giants.exe.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1
Started by %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServerActions</name>
    <message>
        <source>Join address...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Join address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server address (address or address:port):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a server address.
Type it as 1.2.3.4 or 1.2.3.4:8911.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has not answered, so it cannot be checked and joined.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 did not answer, so it cannot be joined.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServerListDialog</name>
    <message>
        <source>Servers to ask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vantorel asks these servers. Address or name, :port if not 8911:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>already in the list</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServerListView</name>
    <message>
        <source>Join this game</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watch this game</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh this server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Join address...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SplashWindow</name>
    <message>
        <source>version 1.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Servers show as they answer; tick the community list in Options</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WatchBar</name>
    <message>
        <source>History...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
